// The kit's configuration keywords, one row each, in the value forms of
// config_values.h. Unknown keywords are left to the door's hook.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/colour_description.h"
#include "kit/config_file.h"
#include "kit/config_values.h"
#include "kit/status_line.h"

namespace {

using Apply = void (*)(ConfigReading&, const std::string&);

// The value form a keyword takes, for naming a value that does not fit it.
enum class Form { number, hex, flag, path, name39, colour, personality, line, any };

// One row serves both sides: config_apply_keyword runs its apply, config_value_problem judges by
// its form. The keyword must be written in upper case, because both compare it exactly.
struct Keyword {
  const char* keyword;
  // Used for messages only. A value that does not fit its form is still handed to apply.
  Form form;
  Apply apply;
};

// Needs reading.settings to be set; there is no check for null.
KitSettings& s(ConfigReading& r) {
  return *r.settings;
}

// The minimum is taken while the value is still a long, so a huge number cannot wrap in the cast:
// "Node 99999" stores 32767. There is no lower limit because config_number reads no sign and gives
// nothing below 0.
int clamp_int(long value, long high) {
  return static_cast<int>(std::min(value, high));
}

// Indexed by weekday, Sunday first, so the order matters. These keywords stand apart from the
// table because their handler needs to know which keyword was read, and a row's apply is given the
// value alone.
const char* const paging_days[] = {
    "SUNDAYPAGINGHOURS",   "MONDAYPAGINGHOURS", "TUESDAYPAGINGHOURS", "WEDNESDAYPAGINGHOURS",
    "THURSDAYPAGINGHOURS", "FRIDAYPAGINGHOURS", "SATURDAYPAGINGHOURS"};

void paging_hours(ConfigReading& r, const std::string& keyword, const std::string& value) {
  // The remainder makes 7 another Sunday; weekday must not be negative.
  if (keyword != paging_days[r.weekday % 7]) return;  // another day's line
  // A malformed value is stored as config_times reads it, and the hours count as set all the same.
  config_times(value, s(r).paging_start, s(r).paging_end);
  s(r).paging_hours_set = true;
}

void door_dir(ConfigReading& r, const std::string& value) {
  std::string dir = config_text(value, ConfigPathMax);
  // The backslash in "C:\" has to stay, since "C:" alone means the current directory of that
  // drive. The cast is needed because isalpha is undefined for negative char values.
  const bool drive_root = dir.size() == 3 && std::isalpha(static_cast<unsigned char>(dir[0])) &&
                          dir[1] == ':' && dir[2] == '\\';
  // One trailing separator is dropped, so "/bbs/vote/" becomes "/bbs/vote". The size test keeps a
  // lone "/" and keeps back() away from an empty text.
  if (!drive_root && dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  s(r).door_dir = dir;
  // Takes the directory recorded in the reading, not the one the process is in at this moment.
  s(r).remembered_dir = r.current_dir;
}

void custom_file_name(ConfigReading& r, const std::string& value) {
  // The first file that opens is kept, and later CustomFileName lines are passed over. Line order
  // counts here: a LocalMode line prevents the file only if it comes before this one.
  if (r.custom.open || r.force_local || s(r).local_mode || !r.open_custom) return;
  std::optional<std::string> text = r.open_custom(value, s(r));
  if (!text) {
    // An empty name is left out because text_problem already reports it as a missing value, and
    // the line would otherwise be named twice.
    if (!value.empty()) {
      r.problems.push_back({r.line_number, "CustomFileName " + value,
                            "no such file in the BBSDir directory, the data directory or those "
                            "of RA, QUICK, PCB and BBS; no custom drop file is read"});
    }
    return;
  }
  // Starts from an empty state, so the lines and the reading position hold nothing from before.
  // The defaults go in first because CustomFileLine lines overwrite or add to them.
  r.custom = CustomDropFile{};
  r.custom.used = true;
  r.custom.open = true;
  r.custom.info = custom_drop_file_defaults();
  // Lines of up to 254 characters; the rest of a longer line is skipped.
  std::size_t at = 0;
  // A view into text, which has to live until the loop ends; the lines themselves are copied out.
  std::string_view all = *text;
  // Empty lines in the middle are kept, since types are matched to lines by position. "a\nb\n"
  // gives two lines: after the last newline at equals the size, and no empty third line is added.
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    std::size_t stop = end == std::string_view::npos ? all.size() : end;
    std::string_view line = all.substr(at, stop - at);
    // Removed before the cut, so the carriage return does not count towards the 254 characters.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    r.custom.lines.emplace_back(line.substr(0, 254));
    // Without a final newline stop is the size, so at passes the end and the loop finishes.
    at = stop + 1;
  }
}

// clang-format off
const Keyword keywords[] = {
  {"NODE", Form::number,            [](ConfigReading& r, const std::string& v) { s(r).node = clamp_int(config_number(v), 32767); }},
  {"BBSDIR", Form::path,          [](ConfigReading& r, const std::string& v) { s(r).bbs_dir = config_text(v, ConfigPathMax); }},
  {"DOORDIR", Form::path,         door_dir},
  {"LOGFILENAME", Form::path,     [](ConfigReading& r, const std::string& v) { s(r).log_file_name = config_text(v, ConfigPathMax); }},
  {"DISABLELOGGING", Form::flag,  [](ConfigReading& r, const std::string&) { s(r).disable_logging = true; }},
  {"MAXIMUMDOORTIME", Form::number, [](ConfigReading& r, const std::string& v) { s(r).maximum_door_time = clamp_int(config_number(v), 100000); }},
  {"SYSOPNAME", Form::name39,       [](ConfigReading& r, const std::string& v) { s(r).sysop_name = config_text(v, 39); s(r).sysop_name_set = true; }},
  {"SYSTEMNAME", Form::name39,      [](ConfigReading& r, const std::string& v) { s(r).system_name = config_text(v, 39); s(r).system_name_set = true; }},
  {"SWAPPINGDISABLE", Form::flag, [](ConfigReading& r, const std::string&) { s(r).swapping_disable = true; }},
  {"SWAPPINGDIR", Form::path,     [](ConfigReading& r, const std::string& v) { s(r).swapping_dir = config_text(v, ConfigPathMax); }},
  {"SWAPPINGNOEMS", Form::flag,   [](ConfigReading& r, const std::string&) { s(r).swapping_no_ems = true; }},
  {"LOCKEDBPS", Form::number,       [](ConfigReading& r, const std::string& v) { s(r).locked_bps = config_number(v); }},
  {"SERIALPORT", Form::number,      [](ConfigReading& r, const std::string& v) { s(r).serial_port = clamp_int(config_number(v), 255); }},
  {"CUSTOMFILENAME", Form::path,  custom_file_name},
  {"CUSTOMFILELINE", Form::any,  [](ConfigReading& r, const std::string& v) { custom_drop_file_line(r.custom, v); }},
  {"INACTIVITYTIMEOUT", Form::number, [](ConfigReading& r, const std::string& v) {
       long seconds = config_number(v);
       // A zero, which is also what a value without digits reads as, leaves the timeout as it was.
       // The upper limit is one day in seconds.
       if (seconds != 0) s(r).inactivity_timeout = clamp_int(seconds, 86400); }},
  {"PAGEDURATION", Form::number,    [](ConfigReading& r, const std::string& v) { s(r).page_duration = clamp_int(config_number(v), 3600); }},
  {"CHATUSERCOLOUR", Form::colour,  [](ConfigReading& r, const std::string& v) { s(r).chat_user_colour = colour_description_attribute(v); }},
  {"CHATSYSOPCOLOUR", Form::colour, [](ConfigReading& r, const std::string& v) { s(r).chat_sysop_colour = colour_description_attribute(v); }},
  {"FILELISTTITLECOLOUR", Form::colour,       [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[0] = colour_description_attribute(v); }},
  {"FILELISTNAMECOLOUR", Form::colour,        [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[1] = colour_description_attribute(v); }},
  {"FILELISTSIZECOLOUR", Form::colour,        [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[2] = colour_description_attribute(v); }},
  {"FILELISTDESCRIPTIONCOLOUR", Form::colour, [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[3] = colour_description_attribute(v); }},
  {"FILELISTOFFLINECOLOUR", Form::colour,     [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[4] = colour_description_attribute(v); }},
  {"PERSONALITY", Form::personality,     [](ConfigReading& r, const std::string& v) { s(r).personality = config_text(v, 32); }},
  {"NOFOSSIL", Form::flag,        [](ConfigReading& r, const std::string&) { s(r).no_fossil = true; }},
  {"PORTADDRESS", Form::hex,     [](ConfigReading& r, const std::string& v) { s(r).port_address = config_hex(v); }},
  {"PORTIRQ", Form::number,         [](ConfigReading& r, const std::string& v) { s(r).port_irq = clamp_int(config_number(v), 255); }},
  {"RECEIVEBUFFER", Form::number,   [](ConfigReading& r, const std::string& v) { s(r).receive_buffer = config_number(v); }},
  {"TRANSMITBUFFER", Form::number,  [](ConfigReading& r, const std::string& v) { s(r).transmit_buffer = config_number(v); }},
  {"PAGEPROMPTCOLOUR", Form::colour, [](ConfigReading& r, const std::string& v) { s(r).page_prompt_colour = colour_description_attribute(v); }},
  {"LOCALMODE", Form::flag,       [](ConfigReading& r, const std::string&) { s(r).local_mode = true; }},
  {"POPUPMENUTITLECOLOUR", Form::colour,     [](ConfigReading& r, const std::string& v) { s(r).popup_colours[0] = colour_description_attribute(v); }},
  {"POPUPMENUBORDERCOLOUR", Form::colour,    [](ConfigReading& r, const std::string& v) { s(r).popup_colours[1] = colour_description_attribute(v); }},
  {"POPUPMENUTEXTCOLOUR", Form::colour,      [](ConfigReading& r, const std::string& v) { s(r).popup_colours[2] = colour_description_attribute(v); }},
  {"POPUPMENUKEYCOLOUR", Form::colour,       [](ConfigReading& r, const std::string& v) { s(r).popup_colours[3] = colour_description_attribute(v); }},
  {"POPUPMENUHIGHLIGHTCOLOUR", Form::colour, [](ConfigReading& r, const std::string& v) { s(r).popup_colours[4] = colour_description_attribute(v); }},
  {"POPUPMENUHIGHKEYCOLOUR", Form::colour,   [](ConfigReading& r, const std::string& v) { s(r).popup_colours[5] = colour_description_attribute(v); }},
  {"NOFIFO", Form::flag,          [](ConfigReading& r, const std::string&) { s(r).no_fifo = true; }},
  {"FIFOTRIGGERSIZE", Form::number, [](ConfigReading& r, const std::string& v) { s(r).fifo_trigger_size = clamp_int(config_number(v), 255); }},
  // Our own: callers on UTF-8 terminals get UTF-8 instead of CP437.
  {"SENDUTF8", Form::flag,        [](ConfigReading& r, const std::string&) { s(r).send_utf8 = true; }},
  // Our own: which end of the line to use, for BBSes that leave a socket open.
  {"CALLERLINE", Form::line,      [](ConfigReading& r, const std::string& v) {
       // A word that names no choice leaves the earlier choice in place; form_problem tells the
       // sysop about it.
       if (auto choice = line_choice_from_word(v)) s(r).line_choice = *choice; }},
  // Our own: the program that pages a sysop who sits at no console.
  {"PAGECOMMAND", Form::path,     [](ConfigReading& r, const std::string& v) { s(r).page_command = config_text(v, ConfigPathMax); }},
  // Our own: a socket relayed by a BBS that does the telnet itself.
  {"NOTELNETNEGOTIATION", Form::flag, [](ConfigReading& r, const std::string&) { s(r).telnet_negotiation = false; }},
};
// clang-format on

}  // namespace

// The keyword must already be in upper case. One found in neither list changes nothing and is not
// reported here; config_value_problem is what tells whether a keyword is known.
void config_apply_keyword(ConfigReading& reading, const std::string& keyword,
                          const std::string& value) {
  for (const char* day : paging_days) {
    if (keyword == day) {
      // Returns for any day's keyword, even when paging_hours skips it as not today's, because no
      // row of the table would match it.
      paging_hours(reading, keyword, value);
      return;
    }
  }
  for (const Keyword& row : keywords) {
    if (keyword == row.keyword) {
      row.apply(reading, value);
      return;
    }
  }
}

namespace {

// Stricter than config_number, which picks digits out of any text: a sign, a blank or a trailing
// letter fails here, and so does an empty value.
bool digits_only(const std::string& value) {
  return !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string number_problem(const std::string& value) {
  if (digits_only(value)) return "";
  // Asks config_number itself, so the message shows how the text is really read: "15s" gives 15,
  // "abc" gives 0 and "-5" gives 5. The rows' upper limits are not known here, so a large number
  // made of digits alone counts as sound.
  const std::string read = std::to_string(config_number(value));
  if (value.empty()) return "no number given; read as 0";
  return quoted(value) + " is not a number; read as " + read;
}

std::string hex_problem(const std::string& value) {
  // The first character must be a decimal digit because config_hex skips everything before one:
  // "3F8" is sound, while "F8" would be read as 8 and is therefore named. In "0x3F8" the x is no
  // hexadecimal digit, so only the leading 0 is read.
  const bool hex = !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])) &&
                   value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (hex) return "";
  char read[32];
  std::snprintf(read, sizeof read, "%lX", config_hex(value));
  return quoted(value) + " is not a hexadecimal number; read as " + read;
}

// A time is up to three numbers joined by ":", "." or ",".
bool time_token(const std::string& token) {
  // Counts runs of digits, while digit tells whether the last character was one. "8:00" starts a
  // run at 8 and another after the colon, so parts is 2.
  int parts = 0;
  bool digit = false;
  for (char c : token) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!digit) ++parts;
      // A separator is accepted only right after a digit, which rules out ":30" and "8::00".
      digit = true;
    } else if ((c == ':' || c == '.' || c == ',') && digit) {
      digit = false;
    } else {
      return false;
    }
  }
  // Ending on a digit rules out "8:" and the empty token. The size of the numbers is not looked
  // at, so "99:99" passes as a time.
  return digit && parts <= 3;
}

std::string times_problem(const std::string& value) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    const std::size_t from = at;
    while (at < value.size() && value[at] != ' ' && value[at] != '\t') ++at;
    // Blanks at the end of the value leave an empty run, which must not count as a token.
    if (at > from) tokens.push_back(value.substr(from, at - from));
  }
  // "8 to 22" fails by its three tokens, before any of them is examined as a time.
  if (tokens.size() == 2 && time_token(tokens[0]) && time_token(tokens[1])) return "";
  int start = 0, end = 0;
  // Reads into local variables, so the message can show the result without touching the settings.
  config_times(value, start, end);
  char read[64];
  // Turns minutes after midnight back into a clock time: 1350 is 1350 / 60 = 22 and 1350 % 60 =
  // 30, shown as 22:30.
  std::snprintf(read, sizeof read, "%d:%02d to %d:%02d", start / 60, start % 60, end / 60,
                end % 60);
  return quoted(value) + " is not two times such as \"8:00 22:30\"; read as " + read;
}

std::string colour_problem(const std::string& value) {
  // A list of its own, apart from colour_description_attribute: a word taught to that function is
  // still reported here until it is added. ON is listed so that "bright yellow on blue" is sound.
  static const char* const words[] = {"BLACK",   "BLUE",     "GREEN", "CYAN",  "RED",
                                      "MAGENTA", "YELLOW",   "WHITE", "BROWN", "GREY",
                                      "BRIGHT",  "FLASHING", "ON"};
  std::string unknown;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    const std::size_t from = at;
    while (at < value.size() && value[at] != ' ' && value[at] != '\t') ++at;
    // Only blanks were left, so there is no further word.
    if (at == from) break;
    const std::string word = value.substr(from, at - from);
    bool known = false;
    for (const char* w : words) known = known || strcasecmp(w, word.c_str()) == 0;
    // Gathers all unknown words into one message, separated by commas, so a line yields a single
    // problem however many words are wrong.
    if (!known) unknown += (unknown.empty() ? "" : ", ") + quoted(word);
  }
  if (value.empty()) return "no colour given; grey on black is used";
  return unknown.empty() ? "" : unknown + " is no colour word; skipped";
}

std::string text_problem(const std::string& value, std::size_t max_length) {
  if (value.empty()) return "no value given";
  // A text of exactly max_length characters passes. The limit has to match the one given to
  // config_text in the row, or the message would tell of a cut that is not made.
  if (value.size() > max_length)
    return "longer than " + std::to_string(max_length) + " characters; cut there";
  return "";
}

// The presence of the keyword switches the setting on, so "DisableLogging No" disables logging;
// the message exists for that surprise.
std::string flag_problem(const std::string& value) {
  if (value.empty()) return "";
  return "takes no value: " + quoted(value) + " is ignored and the setting is on";
}

// An empty result means the value is sound. There is no default label, so a compiler that checks
// switches over enums can point out a new Form without a case.
std::string form_problem(const std::string& keyword, Form form, const std::string& value) {
  switch (form) {
    case Form::number:
      return number_problem(value);
    case Form::hex:
      return hex_problem(value);
    case Form::flag:
      return flag_problem(value);
    case Form::path:
      return text_problem(value, ConfigPathMax);
    case Form::name39:
      // An empty sysop name matches no caller (the door's rule), which the
      // sysop should hear of rather than find out.
      if (value.empty() && keyword == "SYSOPNAME") {
        return "no name given; no caller has the sysop's rights by name";
      }
      return text_problem(value, 39);
    case Form::colour:
      return colour_problem(value);
    case Form::personality:
      if (status_personality_index(value.c_str()) >= 0) return "";
      return quoted(value) +
             " is none of Default, PCBoard, Wildcat, RemoteAccess; the default is used";
    case Form::line:
      if (line_choice_from_word(value)) return "";
      return quoted(value) + " is none of STDIO, SOCKET, AUTO; ignored";
    // Used by CustomFileLine, whose type names are looked up elsewhere; a type that is not known
    // there is not reported.
    case Form::any:
      return "";
  }
  return "";
}

}  // namespace

// An empty result has two meanings, a sound value or an unknown keyword, so the caller must look
// at known as well. Nothing is applied here.
std::string config_value_problem(const std::string& keyword, const std::string& value,
                                 bool& known) {
  known = true;
  for (const char* day : paging_days) {
    // Judges every day's line whatever today is, so a mistake in Friday's hours is named on Monday
    // too.
    if (keyword == day) return times_problem(value);
  }
  for (const Keyword& row : keywords) {
    if (keyword == row.keyword) return form_problem(keyword, row.form, value);
  }
  // Leaves the keyword to the door's own check, which may know it.
  known = false;
  return "";
}
