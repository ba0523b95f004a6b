// The kit's configuration keywords, one row each, in the value forms of
// config_values.h. Unknown keywords are left to the door's hook.
#include <strings.h>

#include <algorithm>

#include "kit/colour_description.h"
#include "kit/config_file.h"
#include "kit/config_values.h"

namespace {

using Apply = void (*)(ConfigReading&, const std::string&);

struct Keyword {
  const char* keyword;
  Apply apply;
};

KitSettings& s(ConfigReading& r) {
  return *r.settings;
}

int clamp_int(long value, long high) {
  return static_cast<int>(std::min(value, high));
}

const char* const paging_days[] = {
    "SUNDAYPAGINGHOURS",   "MONDAYPAGINGHOURS", "TUESDAYPAGINGHOURS", "WEDNESDAYPAGINGHOURS",
    "THURSDAYPAGINGHOURS", "FRIDAYPAGINGHOURS", "SATURDAYPAGINGHOURS"};

void paging_hours(ConfigReading& r, const std::string& keyword, const std::string& value) {
  if (keyword != paging_days[r.weekday % 7]) return;  // another day's line
  config_times(value, s(r).paging_start, s(r).paging_end);
  s(r).paging_hours_set = true;
}

void door_dir(ConfigReading& r, const std::string& value) {
  std::string dir = config_text(value, ConfigPathMax);
  const bool drive_root = dir.size() == 3 && std::isalpha(static_cast<unsigned char>(dir[0])) &&
                          dir[1] == ':' && dir[2] == '\\';
  if (!drive_root && dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  s(r).door_dir = dir;
  s(r).remembered_dir = r.current_dir;
}

void custom_file_name(ConfigReading& r, const std::string& value) {
  if (r.custom.open || r.force_local || s(r).local_mode || !r.open_custom) return;
  std::optional<std::string> text = r.open_custom(value, s(r));
  if (!text) return;
  r.custom = CustomDropFile{};
  r.custom.used = true;
  r.custom.open = true;
  r.custom.info = custom_drop_file_defaults();
  // Lines of up to 254 characters; the rest of a longer line is skipped.
  std::size_t at = 0;
  std::string_view all = *text;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    std::size_t stop = end == std::string_view::npos ? all.size() : end;
    std::string_view line = all.substr(at, stop - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    r.custom.lines.emplace_back(line.substr(0, 254));
    at = stop + 1;
  }
}

// clang-format off
const Keyword keywords[] = {
  {"NODE",            [](ConfigReading& r, const std::string& v) { s(r).node = clamp_int(config_number(v), 32767); }},
  {"BBSDIR",          [](ConfigReading& r, const std::string& v) { s(r).bbs_dir = config_text(v, ConfigPathMax); }},
  {"DOORDIR",         door_dir},
  {"LOGFILENAME",     [](ConfigReading& r, const std::string& v) { s(r).log_file_name = config_text(v, ConfigPathMax); }},
  {"DISABLELOGGING",  [](ConfigReading& r, const std::string&) { s(r).disable_logging = true; }},
  {"MAXIMUMDOORTIME", [](ConfigReading& r, const std::string& v) { s(r).maximum_door_time = clamp_int(config_number(v), 100000); }},
  {"SYSOPNAME",       [](ConfigReading& r, const std::string& v) { s(r).sysop_name = config_text(v, ConfigNameMax); s(r).sysop_name_set = true; }},
  {"SYSTEMNAME",      [](ConfigReading& r, const std::string& v) { s(r).system_name = config_text(v, ConfigNameMax); s(r).system_name_set = true; }},
  {"SWAPPINGDISABLE", [](ConfigReading& r, const std::string&) { s(r).swapping_disable = true; }},
  {"SWAPPINGDIR",     [](ConfigReading& r, const std::string& v) { s(r).swapping_dir = config_text(v, ConfigPathMax); }},
  {"SWAPPINGNOEMS",   [](ConfigReading& r, const std::string&) { s(r).swapping_no_ems = true; }},
  {"LOCKEDBPS",       [](ConfigReading& r, const std::string& v) { s(r).locked_bps = config_number(v); }},
  {"SERIALPORT",      [](ConfigReading& r, const std::string& v) { s(r).serial_port = clamp_int(config_number(v), 255); }},
  {"CUSTOMFILENAME",  custom_file_name},
  {"CUSTOMFILELINE",  [](ConfigReading& r, const std::string& v) { custom_drop_file_line(r.custom, v); }},
  {"INACTIVITYTIMEOUT", [](ConfigReading& r, const std::string& v) {
       long seconds = config_number(v);
       if (seconds != 0) s(r).inactivity_timeout = clamp_int(seconds, InactivityTimeoutMax); }},
  {"PAGEDURATION",    [](ConfigReading& r, const std::string& v) { s(r).page_duration = clamp_int(config_number(v), PageDurationMax); }},
  {"CHATUSERCOLOUR",  [](ConfigReading& r, const std::string& v) { s(r).chat_user_colour = colour_description_attribute(v); }},
  {"CHATSYSOPCOLOUR", [](ConfigReading& r, const std::string& v) { s(r).chat_sysop_colour = colour_description_attribute(v); }},
  {"FILELISTTITLECOLOUR",       [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[0] = colour_description_attribute(v); }},
  {"FILELISTNAMECOLOUR",        [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[1] = colour_description_attribute(v); }},
  {"FILELISTSIZECOLOUR",        [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[2] = colour_description_attribute(v); }},
  {"FILELISTDESCRIPTIONCOLOUR", [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[3] = colour_description_attribute(v); }},
  {"FILELISTOFFLINECOLOUR",     [](ConfigReading& r, const std::string& v) { s(r).file_list_colours[4] = colour_description_attribute(v); }},
  {"PERSONALITY",     [](ConfigReading& r, const std::string& v) { s(r).personality = config_text(v, 32); }},
  {"NOFOSSIL",        [](ConfigReading& r, const std::string&) { s(r).no_fossil = true; }},
  {"PORTADDRESS",     [](ConfigReading& r, const std::string& v) { s(r).port_address = config_hex(v); }},
  {"PORTIRQ",         [](ConfigReading& r, const std::string& v) { s(r).port_irq = clamp_int(config_number(v), 255); }},
  {"RECEIVEBUFFER",   [](ConfigReading& r, const std::string& v) { s(r).receive_buffer = config_number(v); }},
  {"TRANSMITBUFFER",  [](ConfigReading& r, const std::string& v) { s(r).transmit_buffer = config_number(v); }},
  {"PAGEPROMPTCOLOUR", [](ConfigReading& r, const std::string& v) { s(r).page_prompt_colour = colour_description_attribute(v); }},
  {"LOCALMODE",       [](ConfigReading& r, const std::string&) { s(r).local_mode = true; }},
  {"POPUPMENUTITLECOLOUR",     [](ConfigReading& r, const std::string& v) { s(r).popup_colours[0] = colour_description_attribute(v); }},
  {"POPUPMENUBORDERCOLOUR",    [](ConfigReading& r, const std::string& v) { s(r).popup_colours[1] = colour_description_attribute(v); }},
  {"POPUPMENUTEXTCOLOUR",      [](ConfigReading& r, const std::string& v) { s(r).popup_colours[2] = colour_description_attribute(v); }},
  {"POPUPMENUKEYCOLOUR",       [](ConfigReading& r, const std::string& v) { s(r).popup_colours[3] = colour_description_attribute(v); }},
  {"POPUPMENUHIGHLIGHTCOLOUR", [](ConfigReading& r, const std::string& v) { s(r).popup_colours[4] = colour_description_attribute(v); }},
  {"POPUPMENUHIGHKEYCOLOUR",   [](ConfigReading& r, const std::string& v) { s(r).popup_colours[5] = colour_description_attribute(v); }},
  {"NOFIFO",          [](ConfigReading& r, const std::string&) { s(r).no_fifo = true; }},
  {"FIFOTRIGGERSIZE", [](ConfigReading& r, const std::string& v) { s(r).fifo_trigger_size = clamp_int(config_number(v), 255); }},
  // Our own: callers on UTF-8 terminals get UTF-8 instead of CP437.
  {"SENDUTF8",        [](ConfigReading& r, const std::string&) { s(r).send_utf8 = true; }},
  // Our own: which end of the line to use, for BBSes that leave a socket open.
  {"CALLERLINE",      [](ConfigReading& r, const std::string& v) {
       if (auto choice = line_choice_from_word(v)) s(r).line_choice = *choice; }},
  // Our own: the program that pages a sysop who sits at no console.
  {"PAGECOMMAND",     [](ConfigReading& r, const std::string& v) { s(r).page_command = config_text(v, ConfigPathMax); }},
  // Our own: a socket relayed by a BBS that does the telnet itself.
  {"NOTELNETNEGOTIATION", [](ConfigReading& r, const std::string&) { s(r).telnet_negotiation = false; }},
};
// clang-format on

}  // namespace

void config_apply_keyword(ConfigReading& reading, const std::string& keyword,
                          const std::string& value) {
  for (const char* day : paging_days) {
    if (keyword == day) {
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
