/*
 * Checks short_format against the C library: the same format, arguments and buffer size go through
 * short_format and vsnprintf, and the two texts must match. No expected text is written out by
 * hand, so vsnprintf is the reference. Formats outside the supported few must be declined, which
 * the first helper turns into a marker string.
 */
#include "kit/short_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// What short_format writes into a buffer of `size`, or "<declined>".
std::string ours(std::size_t size, const char* format, ...) {
  // The filler makes a missing terminator visible: c_str() would then run on into 0x7f bytes and
  // the comparison would fail.
  std::string out(size, '\x7f');
  va_list args;
  va_start(args, format);
  const bool done = short_format(out.data(), size, format, args);
  va_end(args);
  return done ? std::string(out.c_str()) : "<declined>";
}

std::string theirs(std::size_t size, const char* format, ...) {
  std::string out(size, '\x7f');
  va_list args;
  va_start(args, format);
  std::vsnprintf(out.data(), size, format, args);
  va_end(args);
  return out.c_str();
}

TEST(ShortFormat, WritesWhatTheCLibraryWrites) {
  const std::string long_text(600, 'x');
  struct Case {
    std::string got, want;
  };
  // Padding, sign and cutting meet here: %05d of -12 gives -0012, a '-' cancels the '0' in %-05d,
  // and a buffer of 8 keeps the 5, six spaces and the terminator.
  const Case cases[] = {
      {ours(512, "plain text"), theirs(512, "plain text")},
      {ours(512, "100%% sure"), theirs(512, "100%% sure")},
      {ours(512, "[%d|%i|%u]", -42, 0, 42u), theirs(512, "[%d|%i|%u]", -42, 0, 42u)},
      {ours(512, "%d %u", INT_MIN, UINT_MAX), theirs(512, "%d %u", INT_MIN, UINT_MAX)},
      {ours(512, "[%02d:%02d]", 7, 123), theirs(512, "[%02d:%02d]", 7, 123)},
      {ours(512, "[%05d][%-5d][%5d]", -12, -12, -12),
       theirs(512, "[%05d][%-5d][%5d]", -12, -12, -12)},
      {ours(512, "[%-05d][%3u][%1d]", 9, 7u, 12345),
       theirs(512, "[%-05d][%3u][%1d]", 9, 7u, 12345)},
      {ours(512, "[%c][%3c][%-3c]", 'a', 'b', 'c'), theirs(512, "[%c][%3c][%-3c]", 'a', 'b', 'c')},
      {ours(512, "[%s][%8s][%-8s][%s]", "one", "two", "three", ""),
       theirs(512, "[%s][%8s][%-8s][%s]", "one", "two", "three", "")},
      {ours(512, "[%2s]", "longer than two"), theirs(512, "[%2s]", "longer than two")},
      // Cut at the buffer's end, as the kit's 511 characters are.
      {ours(512, "%s tail", long_text.c_str()), theirs(512, "%s tail", long_text.c_str())},
      {ours(8, "%-12d|", 5), theirs(8, "%-12d|", 5)},
      {ours(1, "%d", 5), theirs(1, "%d", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// One unknown conversion declines the whole format, even after a known one, as in "%d and %x".
TEST(ShortFormat, DeclinesWhatItDoesNotKnow) {
  for (const char* format : {"%5.2f", "%.3s", "%*d", "%ld", "%x", "%p", "%05s", "%+d", "% d",
                             "ends in %", "%d and %x"}) {
    EXPECT_EQ(ours(512, format, 1, 2), "<declined>") << format;
  }
}

}  // namespace
