/*
 * Builds EXITINFO.BBS images in memory and checks which of them read_exitinfo takes as a caller,
 * with which fields, and which it refuses. Most tests start from exitinfo_fixture, where the size
 * alone picks the layout, then change single bytes at literal offsets and read again. Nothing is
 * shared between tests but the helpers.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "kit/drop_file_readers.h"
#include "kit/exitinfo_layout.h"

namespace {

// Low byte first: 9600 is 0x2580, so 0x80 goes to `at` and 0x25 to the next byte.
void put_word(std::string& b, std::size_t at, unsigned value) {
  b[at] = static_cast<char>(value & 0xFF);
  b[at + 1] = static_cast<char>(value >> 8);
}

// A length byte, then the text without a terminator. As many bytes are replaced as inserted, so a
// text that fits leaves the size, and with it the layout, unchanged.
void put_pascal(std::string& b, std::size_t at, const std::string& text) {
  b[at] = static_cast<char>(text.size());
  b.replace(at + 1, text.size(), text);
}

// An EXITINFO.BBS of `size` bytes with the door's fields where the layout of
// that size keeps them, and a password where the RA 1.x layout keeps one.
std::string exitinfo_fixture(std::size_t size) {
  std::string b(size, '\0');
  const ExitinfoLayout& at = exitinfo_layout(exitinfo_kind_of_size(size));
  put_word(b, 0, 9600);
  put_pascal(b, 241, "Joe Caller");
  put_pascal(b, 277, "Perth");
  b[at.attribute] = 0x08 | 0x02;  // ANSI, clear screen
  put_word(b, at.security, 120);
  put_word(b, at.screen_length, 25);
  put_word(b, at.time_limit, 33);
  // Offset 0 means the layout has no alias; writing there would overwrite the baud word.
  if (at.alias) put_pascal(b, at.alias, "JoeC");
  // The location at 277 takes a length byte and 25 characters, so this text starts right behind
  // it.
  if (size < 2363) put_pascal(b, 303, "SECRET");
  return b;
}

TEST(Exitinfo, SizeClassesAndTheirFields) {
  struct Case {
    std::size_t size;
    DropFileKind kind;
    const char* alias;
  } cases[] = {
      {2363, DropFileKind::exitinfo_ra2, "JoeC"},
      {2400, DropFileKind::exitinfo_ra2, "JoeC"},
      {1868, DropFileKind::exitinfo_ra_extended, "JoeC"},
      {1493, DropFileKind::exitinfo_ra_extended, "JoeC"},
      {903, DropFileKind::exitinfo_quickbbs, ""},
      {477, DropFileKind::exitinfo_quickbbs, ""},
      {476, DropFileKind::exitinfo_ra_base, ""},
      {452, DropFileKind::exitinfo_ra_base, ""},
  };
  for (const Case& c : cases) {
    DropInfo info;
    ASSERT_TRUE(read_exitinfo(exitinfo_fixture(c.size), info)) << c.size;
    EXPECT_EQ(info.kind, c.kind) << c.size;
    EXPECT_EQ(info.caller_name, "Joe Caller") << c.size;
    EXPECT_EQ(info.location, "Perth") << c.size;
    EXPECT_EQ(info.baud, 9600) << c.size;
    EXPECT_EQ(info.security, 120) << c.size;
    EXPECT_EQ(info.screen_length, 25) << c.size;
    EXPECT_EQ(info.minutes_left, 33) << c.size;
    EXPECT_TRUE(info.ansi) << c.size;
    EXPECT_TRUE(info.screen_clearing) << c.size;
    EXPECT_EQ(info.caller_alias, c.alias) << c.size;
  }
}

// A file of the right size that is no EXITINFO.BBS registers nobody.
TEST(Exitinfo, ImplausibleFilesAreRefused) {
  std::string control = exitinfo_fixture(1000);
  // 241 is the length byte, so this is the second letter of the name.
  control[243] = '\x1b';
  std::string location = exitinfo_fixture(1000);
  // One more than the location's 25 characters.
  location[277] = 26;
  std::string screen = exitinfo_fixture(1000);
  put_word(screen, 389, 0x8000);
  for (const std::string& bad : {control, location, screen}) {
    DropInfo info;
    EXPECT_FALSE(read_exitinfo(bad, info));
  }
  // Noise of every size class.
  std::uint32_t seed = 1;
  for (std::size_t size : {452u, 1000u, 1500u, 2400u}) {
    for (int n = 0; n < 500; ++n) {
      std::string noise(size, '\0');
      for (char& c : noise) {
        // The fixed start and the 32-bit wrap-around give the same noise on each run, so a failing
        // size and number can be repeated.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
      }
      DropInfo info;
      EXPECT_FALSE(read_exitinfo(noise, info)) << size << " " << n;
    }
  }
}

TEST(Exitinfo, AvatarAndRipFlags) {
  std::string ra2 = exitinfo_fixture(2363);
  ra2[676] = 0x02;
  DropInfo info;
  ASSERT_TRUE(read_exitinfo(ra2, info));
  EXPECT_TRUE(info.avatar);
  ra2[676] = 0;
  ra2[2275] = 1;
  ra2[2276] = 1;
  // The fresh DropInfo keeps the first read's avatar flag from passing for this one's.
  ASSERT_TRUE(read_exitinfo(ra2, info = DropInfo{}));
  EXPECT_TRUE(info.avatar);
  EXPECT_TRUE(info.rip);

  std::string quick = exitinfo_fixture(903);
  quick[360] = 0;  // no ANSI bit ...
  quick[701] = 1;  // ... but ANSI_Capable
  ASSERT_TRUE(read_exitinfo(quick, info = DropInfo{}));
  EXPECT_TRUE(info.ansi);
  EXPECT_FALSE(info.screen_clearing);
}

TEST(Exitinfo, ShortOrNamelessFilesAreRefused) {
  DropInfo info;
  // One byte short of 452, the smallest size read above.
  EXPECT_FALSE(read_exitinfo(exitinfo_fixture(903).substr(0, 451), info));
  EXPECT_FALSE(read_exitinfo("", info));
  std::string nameless = exitinfo_fixture(903);
  nameless[241] = 0;
  EXPECT_FALSE(read_exitinfo(nameless, info));
}

// No BBS writes a length its field cannot hold: such a file is not read.
TEST(Exitinfo, ALengthByteBeyondItsFieldIsRefused) {
  std::string b = exitinfo_fixture(903);
  // The name holds 35 characters. 200 would run from 242 to 441, over the location and the time
  // limit, yet still end inside the 903 bytes.
  b[241] = static_cast<char>(200);
  DropInfo info;
  EXPECT_FALSE(read_exitinfo(b, info));
}

}  // namespace
