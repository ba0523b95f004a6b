// The SAUCE record that ANSI art and bulletins carry after their text, by
// which BBS packages and viewers learn the width, title and author.
//
//   offset size field
//        0    5 "SAUCE"
//        5    2 version "00"
//        7   35 title        CP437, padded with blanks
//       42   20 author
//       62   20 group
//       82    8 date         "CCYYMMDD"
//       90    4 file size    bytes before the Ctrl-Z, uint32 little-endian
//       94    1 data type    1: character
//       95    1 file type    1: ANSI
//       96    2 width        uint16
//       98    2 lines        uint16
//      100    4 (two unused uint16)
//      104    1 comment lines 0
//      105    1 flags        0: no iCE colours, default spacing and aspect
//      106   22 font name    "IBM VGA", NUL-padded
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

constexpr std::size_t SauceRecordSize = 128;

struct SauceInfo {
  std::string title;   // CP437
  std::string author;  // CP437
  std::time_t date = 0;
  std::uint32_t file_size = 0;
  int width = 80;
  int lines = 0;
};

/// The 128 bytes of the record (the Ctrl-Z before it is not included).
std::string sauce_record(const SauceInfo& info);
