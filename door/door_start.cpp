#include "door/door_start.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/booth_store.h"
#include "door/command_line.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/main_menu.h"
#include "door/maker_notice.h"
#include "door/wait_notice.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_dir.h"
#include "platform/dos_env.h"
#include "platform/dos_reason.h"

namespace {

template <std::size_t N>
void copy_field(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

std::string ask_local_name() {
  // Local mode starts here: the kit's sysop console is the sysop's terminal
  // from now on, and the screen is cleared for the prompt.
  door_control.force_local = true;
  kit_console_write("\033[2J\033[H");
  kit_console_write("\n\r " CP437_SQUARE " Running Local Mode...\n\r");
  kit_console_write("\n\r   Please Enter Your Name > ");
  char typed[256] = "";
  if (!kit_console_read_line(typed, sizeof typed)) typed[0] = '\0';
  return typed;
}

// Where the data directory came from, for the sysop's notes.
struct DataDirChoice {
  std::string dir;
  const char* source;
};

DataDirChoice data_dir_from_environment() {
  if (auto value = dos_getenv("TALLY")) return {*value, "TALLY"};
  if (auto value = dos_getenv("tally")) return {*value, "tally"};
  kit_console_write("\n\r " CP437_SQUARE
                    " No Environment directory Nor command line directory found,");
  kit_console_write(("\n\r   use default directory " + door_state.start_dir).c_str());
  return {door_state.start_dir, nullptr};
}

// Changes into the data directory. One named by -D, TALLY or tally that
// cannot be entered stops the door before it makes any file: working in the
// start directory instead would start a second, empty board where nobody
// looks (a typo in the BBS's door set-up). Returns the refusal for the
// sysop, "" when the directory is current; without a name the start
// directory is the data directory, and a note for the log says so.
std::string enter_data_dir(const DataDirChoice& choice, std::string& log_note) {
  if (!choice.source) {
    log_note = "no data directory given (-D, TALLY, tally); using the start directory \"" +
               door_state.start_dir + "\"";
    return "";
  }
  const DosStatus status = dos_change_directory(choice.dir);
  if (status == DosStatus::ok) return "";
  const int error = errno;
  const char* advice = dos_failure_advice(status, error);
  return "data directory \"" + choice.dir + "\" (from " + choice.source +
         "): " + dos_failure_reason(status, error) + "; the door does not start (errorlevel " +
         std::to_string(DoorExitNoDataDir) + "); " +
         (*advice ? advice : "give the directory that holds the board's files");
}

// A relative -S is the BBS's, written from where it starts the door; the
// door reads the drop file after it has moved into the data directory.
std::string from_start_dir(const std::string& dir) {
  const bool absolute = dir[0] == '/' || dir[0] == '\\' || (dir.size() >= 2 && dir[1] == ':');
  if (absolute || door_state.start_dir.empty()) return dir;
  return door_state.start_dir + "/" + dir;
}

void choose_database(const CommandLine& line) {
  // An empty -P name would name the files ".USR" and ".QST" (hidden files
  // here); it selects the default database instead.
  if (!line.secondary_database || line.database_name.empty()) {
    door_state.database_name = "TALLYBOX";
    kit_log_write("Using Default database file TALLYBOX.USR & TALLYBOX.QST");
  } else {
    door_state.database_name = line.database_name;
    kit_log_write("Using secondary database file");
    kit_log_write((door_state.database_name + ".BBS").c_str());
  }
  door_state.logon_pattern = door_state.database_name + ".A*";
  door_state.voter_file_name = door_state.database_name + ".USR";
  door_state.booth_file_name = door_state.database_name + ".QST";
}

// The banner clears the screen next, so a logon screen that was sent waits
// for ENTER, as every other screen of the door does.
void show_logon_screen() {
  int sent = 0;
  // The default database's own screen is the fallback: looked for once.
  const bool default_screen = door_state.logon_pattern == "TALLYBOX.A*";
  if (!dos_find_files(door_state.logon_pattern).empty()) {
    sent = kit_send_screen_file(door_state.database_name.c_str());
  } else if (!default_screen && !dos_find_files("TALLYBOX.A*").empty()) {
    sent = kit_send_screen_file("TALLYBOX");
  } else {
    kit_log_write("Unable to located TALLYBOX logon screen file.");
  }
  if (sent) press_enter();
}

bool caller_is_privileged() {
  // An empty sysop name (an empty "SysopName" line, a drop file without
  // one) names nobody: it must not hand the sysop's rights to a caller whose
  // name came out empty.
  if (door_control.sysop_name[0] &&
      std::strcmp(door_control.caller_name, door_control.sysop_name) == 0) {
    return true;
  }
  return door_state.manager_level && *door_state.manager_level == door_control.caller_security;
}

void opening_banner() {
  kit_clear_screen();
  kit_printf(
      "\n\r\n\r`BRIGHT YELLOW`                    Tallybox - Online BBS Voting Door Ver 2.00\n\r");
  kit_printf("\n\r`bright red`                            %s", MakerNotice);
  press_enter_centred();
}

}  // namespace

const char* personality_for(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::exitinfo_ra2:
    case DropFileKind::exitinfo_ra_extended:
    case DropFileKind::exitinfo_ra_base:
      return "RemoteAccess";
    case DropFileKind::door_sys_pcboard:
      return "PCBoard";
    case DropFileKind::door_sys_wildcat:
      return "Wildcat";
    default:
      return "Default";
  }
}

void door_config_keyword(const char* keyword, const char* value) {
  if (strcasecmp(keyword, "ViewUnanswered") == 0) {
    if (strcasecmp(value, "Yes") == 0) door_state.results_filter = LIST_VOTED | LIST_NOT_VOTED;
    if (strcasecmp(value, "No") == 0) door_state.results_filter = LIST_VOTED;
  } else if (strcasecmp(keyword, "AllowAdd") == 0) {
    if (strcasecmp(value, "Yes") == 0) door_state.callers_may_add = 1;
    if (strcasecmp(value, "No") == 0) door_state.callers_may_add = 0;
  }
}

const char* door_config_keyword_check(const char* keyword, const char* value) {
  if (strcasecmp(keyword, "ViewUnanswered") == 0 || strcasecmp(keyword, "AllowAdd") == 0) {
    if (strcasecmp(value, "Yes") == 0 || strcasecmp(value, "No") == 0) return "";
    return "neither Yes nor No; the setting stays as it was";
  }
  // tallymaint's, in the same file.
  if (strcasecmp(keyword, "KeepBackups") == 0) {
    const std::size_t length = std::strlen(value);
    const bool number = length >= 1 && length <= 2 && std::strspn(value, "0123456789") == length;
    return number ? "" : "not a number from 0 to 99; tallymaint keeps its default";
  }
  return nullptr;
}

void door_before_exit() {
  char line[64];
  std::snprintf(line, sizeof line, "User has voted on %d question(s)", door_state.call_votes);
  kit_log_write(line);
  // Every operation closes its file before it calls into the kit again; only
  // a vote's booth file is held while its voter mark is written, and the
  // voter file's open may serve the line meanwhile.
  if (door_state.held_booth_file != nullptr) {
    dos_close(*door_state.held_booth_file);
    door_state.held_booth_file = nullptr;
  }
  if (!door_state.start_dir.empty()) dos_change_directory(door_state.start_dir);
}

void run_door(const std::vector<std::string>& args, int open_limit_seconds) {
  door_state = DoorState{};
  door_state.open_policy = door_open_policy(open_limit_seconds);
  set_leftover_note([](const std::string& line) { kit_sysop_note(line); });
  door_state.start_dir = dos_current_directory();

  const CommandLine line = read_command_line(args, ask_local_name);
  door_state.manager_level = line.manager_level;
  door_state.no_page = line.no_page;
  door_state.no_hangup = line.no_hangup;
  door_state.no_add = line.no_add;
  door_state.delete_locked = line.delete_locked;

  // The directories are used as the sysop typed them: the name resolver
  // then finds each part as spelled, searching a directory without regard to
  // case only for a part spelled otherwise on the disk (the capitals of the
  // command line would have it search every directory on the way).
  const DataDirChoice data_dir = line.data_dir.empty()
                                     ? data_dir_from_environment()
                                     : DataDirChoice{line.data_dir_as_typed, "-D"};
  door_state.data_dir = data_dir.dir;
  const std::string drop_file_dir = line.drop_file_dir.empty()
                                        ? door_state.start_dir
                                        : from_start_dir(line.drop_file_dir_as_typed);
  // The drive letter of a DOS-style directory is dropped by the name
  // resolver. The refusal names no log: a log would be a file made in a
  // directory that is not the board's.
  std::string data_dir_note;
  const std::string refusal = enter_data_dir(data_dir, data_dir_note);
  if (!refusal.empty()) {
    door_control.log_file_name[0] = '\0';
    kit_sysop_note(refusal);
    kit_exit(DoorExitNoDataDir, false);
  }
  if (!data_dir_note.empty()) kit_console_write(("\ntallybox: " + data_dir_note + "\n").c_str());
  // A start-up failure before the node is known goes to the log of the node
  // the environment names, else node 1's.
  const auto task = dos_getenv("TASK");
  std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "TALLY%03d.LOG",
                task && std::atoi(task->c_str()) > 0 ? std::atoi(task->c_str()) : 1);

  if (drop_file_dir.size() >= sizeof door_control.drop_file_dir) {
    kit_sysop_note("the drop-file directory \"" + drop_file_dir +
                   "\" is longer than the system allows; use a shorter path");
  }

  copy_field(door_control.drop_file_dir, drop_file_dir);
  door_control.force_local = line.force_local;
  door_control.line_choice = line.line;
  if (line.force_local) copy_field(door_control.caller_name, line.local_name);
  copy_field(door_control.program_name, "Tallybox 2.00");
  copy_field(door_control.config_file_name, "Tallybox.CFG");
  door_control.config_keyword_hook = door_config_keyword;
  door_control.config_keyword_check = door_config_keyword_check;
  door_control.use_config_file = true;
  door_control.use_personalities = true;
  door_control.kit_notice_off = true;

  kit_init();
  kit_set_personality(personality_for(door_control.drop_file_kind));
  std::snprintf(door_control.log_file_name, sizeof door_control.log_file_name, "TALLY%03d.LOG",
                door_control.node_number);
  if (!kit_log_open()) {
    const int error = errno;
    kit_sysop_note(dos_failure_text("open the log", door_control.log_file_name,
                                    dos_status_from_errno(error), error));
  }
  if (!data_dir_note.empty()) kit_log_write(data_dir_note.c_str());
  door_control.before_exit_hook = door_before_exit;

  choose_database(line);
  show_logon_screen();
  if (!register_voter()) {
    kit_printf("Unable to access user file. File may be locked or full.\n\r");
    press_enter();
    kit_exit(1, false);
  }
  door_state.privileged = caller_is_privileged();
  opening_banner();
  main_menu();
}
