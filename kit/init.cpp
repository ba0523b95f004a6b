// kit_init: the configuration file, then the drop file, then the caller's
// line, the timers and (in local mode) the status line.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kit/bbs_hang_up.h"
#include "kit/config_file.h"
#include "kit/drop_file_search.h"
#include "kit/exit.h"
#include "kit/kit_state.h"
#include "kit/line_situation.h"
#include "kit/log.h"
#include "kit/output.h"
#include "kit/service.h"
#include "kit/status_line.h"
#include "kit/sysop_console.h"
#include "kit/sysop_keys.h"
#include "platform/dos_dir.h"
#include "platform/dos_env.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_reason.h"
#include "platform/heap.h"
#include "platform/utf8_to_cp437.h"

namespace {

// Takes a door from its start to an open call. kit_init resets the settings and drop information
// in the shared KitState, lets the configuration file fill them, reads a drop file unless the call
// is local, and copies the outcome into door_control, the block the door reads. Then it opens the
// line, starts the clocks and sets started. Each step reads what earlier ones left: the
// configuration can name the drop-file directory, and the choice of line may need the handle from
// the drop file. A drop file that is missing or malformed ends the program on the way.
const char* const critical_error =
    "Critical Error [OpenDoors]: Unable to read door information (drop) file.\n";

// Copies a text into a control-block array: cut to fit, control characters
// left out (a drop file's name must not put escape codes on any screen).
template <std::size_t N>
void put_text(char (&field)[N], const std::string& text) {
  // One place is kept for the terminator, so an array of 4 takes at most 3 characters. Skipped
  // characters use up no room.
  std::size_t n = 0;
  for (char c : text) {
    if (n + 1 >= N) break;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // CP437 letters would be dropped as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    field[n++] = c;
  }
  field[n] = '\0';
}

// Names and places from a drop file or the configuration file, which a BBS
// or an editor on Linux may have written in UTF-8: the door, its files and
// every result format hold CP437. Cut after decoding, so that a letter of
// two bytes takes one place.
template <std::size_t N>
void put_name(char (&field)[N], const std::string& text) {
  put_text(field, utf8_to_cp437(text));
}

// Clamps before narrowing, so 40000 becomes 32767 instead of wrapping to -25536.
std::int16_t clamp16(long value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
}

// Only sets a flag, because logging, flushing or allocating is not allowed inside a signal
// handler.
void on_hangup_signal(int) {
  kit_hangup_signal = 1;
}

void install_signals() {
  struct sigaction action {};
  action.sa_handler = on_hangup_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A write to a line that has gone fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
}

// The program ends without kit_exit (the door returned from main or called
// exit): the log still gets its exit line, the terminal its modes.
void at_program_end() {
  KitState& k = kit_state();
  // Does nothing until kit_init has set started, nor once exiting is set, so the exit line is not
  // logged twice from here.
  if (!k.started || k.exiting) return;
  k.exiting = true;
  kit_log_write("Exiting door");
  kit_log_close();
  // Undoes the scroll region that start_status_line set and resets the colours. It has to be
  // queued before the flush, and the flush has to come before the line is restored.
  if (k.status_line) kit_send_raw("\x1b[r\x1b[0m\r\n");
  kit_flush();
  if (k.line) k.line->restore();
}

// The custom drop file: BBSDir, the current directory, then the
// directories of RA, QUICK, PCB and BBS.
std::optional<std::string> open_custom_file(const std::string& name, const KitSettings& settings) {
  std::vector<std::string> dirs;
  if (!settings.bbs_dir.empty()) dirs.push_back(settings.bbs_dir);
  dirs.push_back("");
  for (const char* variable : {"RA", "QUICK", "PCB", "BBS"}) {
    if (auto value = dos_getenv(variable)) dirs.push_back(*value);
  }
  for (const std::string& dir : dirs) {
    std::string path = dir.empty() ? name : dir + "/" + name;
    std::string bytes;
    // The first readable match wins. A file that exists but cannot be read is passed over and the
    // search goes on to the next directory.
    if (dos_file_exists(path) && read_whole_file(path, bytes)) return bytes;
  }
  return std::nullopt;
}

bool directory_exists(const std::string& dir) {
  struct stat info;
  return stat(dos_resolve_path(dir).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string directory_list(const std::vector<std::string>& dirs) {
  std::string list;
  for (const std::string& dir : dirs) {
    if (!list.empty()) list += ", ";
    list += "\"" + (dir.empty() ? std::string(".") : dir) + "\"";
  }
  return list;
}

// The console gets the fixed message, while the sysop's note gets the detailed reason. The exit
// code separates a drop file that was not found from one that was found but could not be used.
[[noreturn]] void critical_drop_file_error(DropSearch result, const std::vector<std::string>& dirs,
                                           const std::string& path, int error_number) {
  kit_console_write(critical_error);
  std::string reason;
  if (result == DropSearch::not_found) {
    reason =
        "no drop file (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF, EXITINFO.BBS, CHAIN.TXT, "
        "SFDOORS.DAT, CALLINFO.BBS) in " +
        directory_list(dirs);
    for (const std::string& dir : dirs) {
      // The empty name and "." both mean the current directory, so only named directories are
      // checked for existence.
      if (!dir.empty() && dir != "." && !directory_exists(dir)) {
        reason += "; directory \"" + dir + "\" does not exist";
      }
    }
    reason += "; give the BBS's drop-file directory with -S or \"BBSDir\"";
  } else if (error_number != 0) {
    reason = dos_failure_text("read", path, dos_status_from_errno(error_number), error_number);
  } else {
    reason = "\"" + path +
             "\" is not a drop file of a layout the door reads (too short or "
             "wrong lines); check the BBS's drop-file type";
  }
  kit_sysop_note(reason);
  kit_end_program(result == DropSearch::not_found ? KitExitNoDropFile : KitExitBadDropFile);
}

// `notes`: the lines not read as meant, named once the settings are known
// (a "DisableLogging" line keeps them out of the log as well).
void read_configuration(KitState& k, std::vector<std::string>& notes) {
  ConfigReading reading;
  reading.settings = &k.settings;
  reading.hook = door_control.config_keyword_hook;
  reading.weekday = dos_local_time(kit_time_now()).weekday;
  reading.force_local = door_control.force_local;
  reading.current_dir = dos_current_directory();
  reading.open_custom = open_custom_file;
  reading.check = door_control.config_keyword_check;
  const std::string name =
      door_control.config_file_name[0] ? door_control.config_file_name : "door.cfg";
  // A missing file leaves every default; one that is there but cannot be
  // read would silently do the same, so the sysop is told.
  int error = 0;
  const OrdinaryRead result = config_read_file(name, reading, error);
  if (result == OrdinaryRead::failed) {
    kit_sysop_note(
        dos_failure_text("read the configuration file", name, dos_status_from_errno(error), error) +
        "; the door runs with the default settings");
  } else if (result == OrdinaryRead::not_ordinary) {
    kit_sysop_note("configuration file \"" + name + "\" " +
                   ordinary_read_reason(name, result, error) +
                   "; not read; the door runs with the default settings");
  }
  for (const ConfigProblem& problem : reading.problems) {
    notes.push_back(name + " line " + std::to_string(problem.line) + ": \"" + problem.text +
                    "\": " + problem.what);
  }
  if (reading.custom.used) k.drop = reading.custom.info;
}

void read_drop_file(KitState& k) {
  if (k.drop.kind == DropFileKind::custom) return;
  std::vector<std::string> dirs;
  // BBSDir replaces the door's own drop_file_dir rather than adding to it. The current directory
  // is tried in either case.
  dirs.push_back(!k.settings.bbs_dir.empty() ? k.settings.bbs_dir : door_control.drop_file_dir);
  dirs.push_back(".");
  int node_hint = k.settings.node;
  // A positive TASK beats the configured node. Text that is not a number gives 0 from atoi and
  // leaves the setting in force.
  if (auto task = dos_getenv("TASK"); task && std::atoi(task->c_str()) > 0) {
    node_hint = std::atoi(task->c_str());
  }
  std::string path;
  const DropSearch result = find_drop_file(dirs, node_hint, k.drop, path);
  if (result != DropSearch::found) {
    int error_number = 0;
    // The search reports an unreadable file and a wrong layout alike, so the file is opened once
    // more. An errno from that open means it could not be read, and 0 means its contents were the
    // trouble.
    if (result == DropSearch::malformed) {
      DosFile probe;
      if (dos_open(path, "rb", probe, false) != DosStatus::ok) error_number = errno;
      dos_close(probe);
    }
    critical_drop_file_error(result, dirs, path, error_number);
  }
  put_text(door_control.drop_file_path, path);
}

void fill_control_block(KitState& k) {
  DoorControl& c = door_control;
  const DropInfo& d = k.drop;
  if (k.local_mode) {
    c.drop_file_kind = DropFileKind::none;
    c.caller_baud = 0;
    c.caller_ansi = true;
    c.minutes_left = 60;
    c.caller_security = 0;
  } else {
    c.drop_file_kind = d.kind;
    put_name(c.caller_name, d.caller_name);
    put_name(c.sysop_name, d.sysop_name);
    put_name(c.system_name, d.system_name);
    put_name(c.caller_location, d.location);
    c.caller_security = clamp16(d.security);
    c.caller_ansi = d.ansi;
    c.caller_avatar = d.avatar;
    c.caller_rip = d.rip;
    c.caller_screen_clearing = d.screen_clearing;
    c.caller_screen_length = clamp16(d.screen_length);
    c.caller_baud = static_cast<std::int32_t>(std::clamp(d.baud, 0L, 2000000000L));
    c.minutes_left = clamp16(d.minutes_left);
  }
  const KitSettings& s = k.settings;
  if (s.maximum_door_time >= 1 && s.maximum_door_time <= 1440 &&
      s.maximum_door_time < c.minutes_left) {
    c.minutes_left = static_cast<std::int16_t>(s.maximum_door_time);
  }
  if (s.sysop_name_set) put_name(c.sysop_name, s.sysop_name);
  if (s.system_name_set) put_name(c.system_name, s.system_name);
  // The name the door gave for a local call (its command line).
  if (k.local_mode) put_name(c.caller_name, std::string(c.caller_name));
  // "LocalMode" without the door's own name prompt: the sysop is the caller.
  if (k.local_mode && !c.caller_name[0])
    put_text(c.caller_name, c.sysop_name[0] ? c.sysop_name : "Sysop");

  c.node_number = 1;
  if (d.node > 0 && !k.local_mode) c.node_number = clamp16(d.node);
  if (s.node > 0) c.node_number = clamp16(s.node);
  if (auto task = dos_getenv("TASK"); task && std::atoi(task->c_str()) > 0) {
    c.node_number = clamp16(std::atol(task->c_str()));
  }
  c.page_mode = 2;
  c.logging_disabled = s.disable_logging;
  c.caller_utf8 =
      s.send_utf8 || (k.local_mode && !kit_selected_memory_line() && kit_locale_is_utf8());
  if (!s.log_file_name.empty() && !c.log_file_name[0]) put_text(c.log_file_name, s.log_file_name);
}

void open_line(KitState& k) {
  if (MemoryLine* m = kit_selected_memory_line()) {
    k.line = open_memory_line(*m);
    return;
  }
  const DropInfo& d = k.drop;
  const LineChoice choice = door_control.line_choice != LineChoice::automatic
                                ? door_control.line_choice
                                : k.settings.line_choice;
  if (k.local_mode) {
    k.line = open_stdio_line();
    return;
  }
  const long handle = d.kind == DropFileKind::door32_sys ? d.door32_handle : -1;
  const LineDecision decision = decide_line(observe_line_situation(handle, choice));
  if (!decision.note.empty()) kit_sysop_note(decision.note);
  if (decision.socket) {
    // Synchronet's socket is a relay: it does the telnet itself and keeps
    // the call when the door lets go.
    const bool relay = kit_bbs_keeps_the_call();
    k.line =
        open_socket_line(static_cast<int>(handle), k.settings.telnet_negotiation && !relay, relay);
  } else {
    k.line = open_stdio_line();
  }
}

void start_status_line(KitState& k) {
  winsize size{};
  // On a failed query or a tiny window, rows and columns keep their earlier values.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 3 && size.ws_col >= 20) {
    k.rows = size.ws_row;
    k.columns = size.ws_col;
  }
  k.status_line = true;
  // The door's screen scrolls above the status row.
  kit_send_raw("\x1b[1;" + std::to_string(k.rows - 1) + "r\x1b[H");
  kit_draw_status_line(true);
}

}  // namespace

void kit_init() {
  KitState& k = kit_state();
  if (k.started) return;
  heap_keep_freed_memory();
  k.settings = KitSettings{};
  k.drop = DropInfo{};
  std::vector<std::string> config_notes;
  if (door_control.use_config_file) read_configuration(k, config_notes);
  // Named before the drop file is looked for: a line read wrongly may be why
  // none is found. A "DisableLogging" line keeps them out of the log.
  door_control.logging_disabled = k.settings.disable_logging;
  for (const std::string& note : config_notes) kit_sysop_note(note);
  k.local_mode = door_control.force_local || k.settings.local_mode;
  if (!k.local_mode) read_drop_file(k);
  fill_control_block(k);
  if (!k.settings.door_dir.empty() && dos_change_directory(k.settings.door_dir) != DosStatus::ok) {
    const int error = errno;
    kit_sysop_note("DoorDir \"" + k.settings.door_dir +
                   "\": " + dos_failure_reason(dos_status_from_errno(error), error) +
                   "; the door stays in \"" + dos_current_directory() + "\"");
  }

  MemoryLine* memory = kit_selected_memory_line();
  // Before the line opens: the socket's first write (the telnet offer) may
  // already find the caller gone.
  if (!memory) install_signals();
  open_line(k);
  k.decoder = KeyDecoder{};
  k.escape_ms = k.local_mode ? 50 : 300;
  k.call_start = kit_time_now();
  k.last_input = k.call_start;
  k.seconds_allowed = static_cast<long>(door_control.minutes_left) * 60;
  k.personality = 0;
  if (!k.settings.personality.empty()) {
    int index = status_personality_index(k.settings.personality.c_str());
    if (index >= 0) k.personality = index;
  }
  k.started = true;
  if (!memory) {
    static bool registered = false;
    if (!registered) registered = std::atexit(at_program_end) == 0;
    if (k.local_mode && isatty(STDOUT_FILENO)) start_status_line(k);
  }
  if (!door_control.kit_notice_off) kit_send_text("Door kit for Linux\n\r");
}
