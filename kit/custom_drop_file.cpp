// The custom drop file: its caller data start from fixed values, and each
// "CustomFileLine" line stores its next line by the type named.
#include <strings.h>

#include <algorithm>

#include "kit/config_file.h"
#include "kit/config_values.h"

namespace {

using Store = void (*)(DropInfo&, const std::string&);

// A type name and what it does with the line it is given. Names are compared without regard to
// case, and the first matching row is used.
struct LineType {
  const char* type;
  Store store;
};

// Limits the value before the cast, so an oversized number becomes 32767 instead of wrapping.
int to_int(long v) {
  return static_cast<int>(std::min(v, 32767L));
}

// Minutes from up to three numbers of a time line.
long seconds_left_minutes(const std::vector<long>& n) {
  if (n.empty()) return 0;
  // A single number is plain seconds, so 90 gives 1 minute. Two are minutes and seconds, three are
  // hours, minutes and seconds: "1:30:05" gives 60 + 30 + 0 = 90. Leftover seconds are dropped.
  if (n.size() == 1) return n[0] / 60;
  if (n.size() == 2) return n[0] + n[1] / 60;
  return n[0] * 60 + n[1] + n[2] / 60;
}

// Time lines add up; a file of many of them stays far from overflowing.
void add_minutes(DropInfo& d, long minutes) {
  // The sum is formed before the limit applies, so callers must cap their numbers first. The
  // largest addition, from SecondsLeft, is about 610 million, which with the 100 million already
  // allowed stays below the 32-bit limit.
  d.minutes_left = std::min(d.minutes_left + minutes, 100000000L);
}

// The limit covers the joined name with its blank. The first name's line has to come before the
// last name's, because it replaces the whole name while this adds to it.
void append_name(std::string& name, const std::string& more, std::size_t limit) {
  name = (name + " " + more).substr(0, limit);
}

// clang-format off
const LineType line_types[] = {
  {"IGNORE",        [](DropInfo&, const std::string&) {}},
  {"COMPORT",       [](DropInfo& d, const std::string& v) { d.com_port = to_int(config_number(v)) - 1; }},
  {"FOSSILPORT",    [](DropInfo& d, const std::string& v) { d.com_port = to_int(config_number(v)); }},
  {"MODEMBPS",      [](DropInfo& d, const std::string& v) { d.baud = config_number(v); }},
  {"LOCALMODE",     [](DropInfo& d, const std::string& v) { if (config_boolean(v)) d.baud = 0; }},
  {"USERNAME",      [](DropInfo& d, const std::string& v) { d.caller_name = config_name(v, 34); }},
  {"USERFIRSTNAME", [](DropInfo& d, const std::string& v) { d.caller_name = config_name(v, 34); }},
  {"USERLASTNAME",  [](DropInfo& d, const std::string& v) { append_name(d.caller_name, config_name(v, CustomCallerNameMax), CustomCallerNameMax); }},
  {"ALIAS",         [](DropInfo& d, const std::string& v) { d.caller_alias = config_name(v, 35); }},
  {"HOURSLEFT",     [](DropInfo& d, const std::string& v) { add_minutes(d, std::min(config_number(v), 100000L) * 60); }},
  {"MINUTESLEFT",   [](DropInfo& d, const std::string& v) {
       std::vector<long> n = config_numbers(v);
       // Two numbers are hours and minutes, so "1:30" adds 90, and a third is ignored. A single
       // number is minutes; a line without digits adds nothing.
       if (n.size() >= 2) add_minutes(d, std::min(n[0], 100000L) * 60 + std::min(n[1], 100000L));
       else if (n.size() == 1) add_minutes(d, std::min(n[0], 10000000L)); }},
  {"SECONDSLEFT",   [](DropInfo& d, const std::string& v) {
       std::vector<long> n = config_numbers(v);
       // Each number is capped before the hours are multiplied by 60.
       for (long& x : n) x = std::min(x, 10000000L);
       add_minutes(d, seconds_left_minutes(n)); }},
  {"ANSI",          [](DropInfo& d, const std::string& v) { d.ansi = config_boolean(v); }},
  {"AVATAR",        [](DropInfo& d, const std::string& v) { d.avatar = config_boolean(v); }},
  {"RIP",           [](DropInfo& d, const std::string& v) { d.rip = config_boolean(v); }},
  {"PAGEPAUSING",   [](DropInfo&, const std::string&) {}},  // the kit does not pause pages
  {"SCREENCLEARING", [](DropInfo& d, const std::string& v) { d.screen_clearing = config_boolean(v); }},
  {"SCREENLENGTH",  [](DropInfo& d, const std::string& v) { d.screen_length = to_int(config_number(v)); }},
  {"SECURITY",      [](DropInfo& d, const std::string& v) { d.security = to_int(config_number(v)); }},
  {"CITY",          [](DropInfo& d, const std::string& v) { d.location = config_name(v, 25); }},
  {"NODE",          [](DropInfo& d, const std::string& v) { d.node = to_int(config_number(v)); }},
  {"SYSOPNAME",     [](DropInfo& d, const std::string& v) { d.sysop_name = config_name(v, 38); }},
  {"SYSOPFIRSTNAME", [](DropInfo& d, const std::string& v) { d.sysop_name = config_name(v, 38); }},
  {"SYSOPLASTNAME", [](DropInfo& d, const std::string& v) { append_name(d.sysop_name, config_name(v, 39), 39); }},
  {"SYSTEMNAME",    [](DropInfo& d, const std::string& v) { d.system_name = config_text(v, 39); }},
};
// clang-format on

}  // namespace

DropInfo custom_drop_file_defaults() {
  DropInfo info;
  info.kind = DropFileKind::custom;
  info.ansi = true;
  info.screen_clearing = true;
  info.screen_length = 23;
  // Must start at 0, since the time lines add to it rather than replace it.
  info.minutes_left = 0;
  info.security = 1;
  info.caller_name = "Unknown User";
  info.location = "Unknown Location";
  // The same value that a true LocalMode line stores.
  info.baud = 0;
  return info;
}

void custom_drop_file_line(CustomDropFile& custom, std::string_view type) {
  if (!custom.open || custom.next >= custom.lines.size()) return;
  // The line is used up before its type is looked up, so an unknown type or Ignore still moves on
  // and the types after it stay in step with the file.
  const std::string& line = custom.lines[custom.next++];
  // A string_view need not end in a null character, which strcasecmp relies on, hence the copy.
  std::string wanted(type);
  for (const LineType& row : line_types) {
    if (strcasecmp(row.type, wanted.c_str()) == 0) {
      row.store(custom.info, line);
      return;
    }
  }
}
