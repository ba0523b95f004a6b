// EXITINFO.BBS, the binary record of QuickBBS and RemoteAccess, told apart
// by size. All fields are little-endian; strings are Pascal strings (a length
// byte, then the text). Only fields inside the file's size are read, and
// the password fields are never touched.
#include "kit/drop_file_lines.h"
#include "kit/drop_file_readers.h"
#include "kit/exitinfo_layout.h"

namespace {

unsigned word_at(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

int int16_at(std::string_view b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(word_at(b, at)));
}

bool flag_at(std::string_view b, std::size_t at) {
  return at < b.size() && b[at] != 0;
}

// A String[max]: the length byte says how many of the `max` bytes count.
std::string pascal_at(std::string_view b, std::size_t at, std::size_t max) {
  if (at + 1 + max > b.size()) return "";
  std::size_t length = static_cast<unsigned char>(b[at]);
  if (length > max) length = max;
  return drop_trim(b.substr(at + 1, length));
}

// A String[max] whose length byte fits and whose text has no control
// characters: what a BBS writes. Random bytes fail this almost always.
bool plausible_pascal(std::string_view b, std::size_t at, std::size_t max, bool may_be_empty) {
  if (at + 1 + max > b.size()) return false;
  const std::size_t length = static_cast<unsigned char>(b[at]);
  if (length > max || (length == 0 && !may_be_empty)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(b[at + 1 + i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// The file is judged before anything in it counts: a file of the right size
// that holds something else (a truncated copy, another program's data, noise)
// must not register a caller under whatever its bytes spell.
bool plausible_exitinfo(std::string_view b, const ExitinfoLayout& at) {
  if (!plausible_pascal(b, exitinfo_name, 35, false)) return false;
  if (!plausible_pascal(b, exitinfo_location, 25, true)) return false;
  const int screen_length = int16_at(b, at.screen_length);
  return screen_length >= 0 && screen_length <= 255;
}

}  // namespace

DropFileKind exitinfo_kind_of_size(std::size_t size) {
  if (size >= 2363) return DropFileKind::exitinfo_ra2;
  if (size >= 1493) return DropFileKind::exitinfo_ra_extended;
  if (size >= 477) return DropFileKind::exitinfo_quickbbs;
  if (size >= 452) return DropFileKind::exitinfo_ra_base;
  return DropFileKind::none;
}

bool read_exitinfo(std::string_view b, DropInfo& info) {
  const DropFileKind kind = exitinfo_kind_of_size(b.size());
  if (kind == DropFileKind::none) return false;
  const ExitinfoLayout& at = exitinfo_layout(kind);
  if (!plausible_exitinfo(b, at)) return false;

  std::string name = pascal_at(b, exitinfo_name, 35);
  if (name.empty()) return false;
  info.kind = kind;
  info.caller_name = name;
  info.location = pascal_at(b, exitinfo_location, 25);
  info.baud = word_at(b, exitinfo_baud);
  const unsigned attribute = static_cast<unsigned char>(b[at.attribute]);
  info.ansi = (attribute & 0x08) != 0;
  info.screen_clearing = (attribute & 0x02) != 0;
  info.security =
      static_cast<int>(word_at(b, at.security) > 32767 ? 32767 : word_at(b, at.security));
  info.screen_length = int16_at(b, at.screen_length);
  // TimeLimit is a Word in RemoteAccess, an Integer in QuickBBS.
  info.minutes_left = kind == DropFileKind::exitinfo_quickbbs ? int16_at(b, at.time_limit)
                                                              : word_at(b, at.time_limit);
  if (at.alias) info.caller_alias = pascal_at(b, at.alias, 35);
  if (at.attribute2 && (static_cast<unsigned char>(b[at.attribute2]) & 0x02)) info.avatar = true;
  if (at.avatar_flag && flag_at(b, at.avatar_flag)) info.avatar = true;
  if (at.rip_flag && flag_at(b, at.rip_flag)) info.rip = true;
  if (at.ansi_flag && flag_at(b, at.ansi_flag)) info.ansi = true;
  return true;
}
