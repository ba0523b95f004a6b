// Where the door's fields lie in each EXITINFO.BBS layout (byte offsets).
//
//   field          RA 2.x   RA 1.1x / RA 1.x / QuickBBS
//   Baud               0        0      word; RA writes 0 for local
//   Name             241      241      String[35]
//   Location         277      277      String[25]
//   Attribute        675      360      bit 1 clear screen, bit 3 ANSI
//   Attribute2       676        -      bit 1 AVATAR (RA 2.x)
//   Security         691      373      word
//   ScreenLength     723      389
//   TimeLimit       1293      435      minutes
//   Handle (alias)   507      929      (RA 1.1x extended only)
//   DoesAVT         2275        -
//   RIPmode         2276      703      (QuickBBS 2.90 only)
//   ANSI_Capable       -      701      (QuickBBS only)
// The passwords (RA 1.x 303 and 459, RA 2.x 1209 and after) are never read.
#pragma once

#include <cstddef>

#include "kit/kit.h"

constexpr std::size_t exitinfo_baud = 0;
constexpr std::size_t exitinfo_name = 241;
constexpr std::size_t exitinfo_location = 277;

struct ExitinfoLayout {
  std::size_t attribute, attribute2, security, screen_length, time_limit, alias;
  std::size_t avatar_flag, rip_flag, ansi_flag;  // 0: the layout has none
};

/// The layout for an EXITINFO kind; the QuickBBS layout's later flags are
/// set only when `size` covers them.
inline const ExitinfoLayout& exitinfo_layout(DropFileKind kind) {
  static const ExitinfoLayout ra2{675, 676, 691, 723, 1293, 507, 2275, 2276, 0};
  static const ExitinfoLayout ra_extended{360, 0, 373, 389, 435, 929, 0, 0, 0};
  static const ExitinfoLayout quickbbs{360, 0, 373, 389, 435, 0, 0, 703, 701};
  static const ExitinfoLayout ra_base{360, 0, 373, 389, 435, 0, 0, 0, 0};
  switch (kind) {
    case DropFileKind::exitinfo_ra2:
      return ra2;
    case DropFileKind::exitinfo_ra_extended:
      return ra_extended;
    case DropFileKind::exitinfo_quickbbs:
      return quickbbs;
    default:
      return ra_base;
  }
}

/// The EXITINFO kind of a file of `size` bytes; none when it is too short.
DropFileKind exitinfo_kind_of_size(std::size_t size);
