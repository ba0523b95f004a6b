// talldoor's screen and its file steps: DOOR.SYS is renamed to the temporary
// name, rewritten under its own name and the temporary file deleted; at every
// failure before the new file is safely on the disk the old content goes back
// under its name.
#include <cctype>
#include <cerrno>

#include "common/board_files.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_file.h"
#include "talldoor/door_sys_edit.h"
#include "tools/kept_name.h"
#include "tools/sysop_note.h"

namespace {

std::string upper_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void write_banner(ToolConsole& console) {
  console_clear(console);
  console_colour(console, pc_yellow);
  console_write(console,
                "\n\r       TALLDOOR - Door.sys modifier. This program will append a string to");
  console_write(console,
                "\n\r                  line# 35 of the door.sys file created by WildCat 3.xx");
  console_colour(console, pc_light_blue);
  console_write(console, "\n\r " + std::string(72, cp437_char(CP437_HLINE)));
  console_colour(console, pc_white);
}

void write_usage(ToolConsole& console, const std::string& program) {
  const char* name = program.c_str();
  console_write(console, "\n\r Usage... \n\r");
  console_printf(console, "\n\r      %s [Path\\]DOOR.SYS [String]\n\r", name);
  console_colour(console, pc_light_red);
  console_write(console, "\n\rExample1: ");
  console_colour(console, pc_white);
  console_printf(console, "%s C:\\WC30\\WCWORK\\NODE1\\DOOR.SYS Vantor", name);
  console_colour(console, pc_light_red);
  console_write(console, "\n\rExample2: ");
  console_colour(console, pc_white);
  console_printf(console, "%s DOOR.SYS Vantor", name);
  console_write(console, "\n\r\n\r");
}

std::string read_all(DosFile& file) {
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = dos_read(file, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  return text;
}

// Puts the old content back under DOOR.SYS. The rename never replaces a file.
void restore(const DoorSysNames& names) {
  if (dos_rename(names.temp_file, names.door_sys) == DosStatus::ok) {
    dos_sync_directory(names.door_sys);
  }
}

int modify(ToolConsole& console, const std::string& argument, const std::string& addition) {
  DoorSysNames names = door_sys_names(argument);
  // A DOOR.SYS that is a link is the sysop's arrangement: the file it leads
  // to is edited, with its temporary name beside it, and the link stays.
  names.door_sys = kept_name(names.door_sys);
  if (const std::string target = dos_link_target(names.door_sys); target != names.door_sys) {
    names.door_sys = target;
    names.temp_file = sibling_name(target, ".TMP");
  }
  std::string shown = upper_case(argument);
  // A file already under the temporary name is someone else's (or an earlier
  // run's only copy of DOOR.SYS): it must neither be read as DOOR.SYS nor
  // removed.
  if (dos_name_kind(names.temp_file) != DosNameKind::missing) {
    console_printf(console,
                   "\n\r " CP437_SQUARE " File \"%s\" is in the way, remove it first\n\r\n\r",
                   upper_case(names.temp_file).c_str());
    sysop_note(console, "talldoor",
               "\"" + names.temp_file +
                   "\" exists: an earlier run may have left the only copy of DOOR.SYS there; "
                   "put it back as DOOR.SYS or remove it, then run again");
    return door_sys_exit_temp_file_left;
  }
  DosFile old_file;
  const DosStatus renamed = dos_rename(names.door_sys, names.temp_file);
  const DosStatus opened =
      renamed == DosStatus::ok ? dos_open(names.temp_file, "r", old_file, false) : renamed;
  if (opened != DosStatus::ok) {
    const int error = errno;
    if (renamed == DosStatus::ok) restore(names);
    console_printf(console, "\n\r " CP437_SQUARE " Unable to locate file \"%s\"\n\r\n\r",
                   shown.c_str());
    if (renamed != DosStatus::ok) {
      sysop_failure_note(console, "talldoor", "rename", names.door_sys, renamed, error);
    } else {
      sysop_failure_note(console, "talldoor", "read", names.temp_file, opened, error);
    }
    return door_sys_exit_not_found_or_not_creatable;
  }
  // Made new, never opened through whatever may have appeared at the name
  // since the rename.
  DosFile new_file;
  const DosStatus status = dos_create_new(names.door_sys, new_file);
  if (status == DosStatus::ok) new_file.text = true;
  if (status != DosStatus::ok) {
    const int error = errno;
    dos_close(old_file);
    restore(names);
    console_printf(console, "\n\r " CP437_SQUARE " Unable to create file \"%s\"", shown.c_str());
    sysop_failure_note(console, "talldoor", "create", names.door_sys, status, error);
    return door_sys_exit_not_found_or_not_creatable;
  }
  console_printf(console, "\n\r " CP437_SQUARE " Reading File %s", shown.c_str());

  DoorSysEdit edit = edit_door_sys(read_all(old_file), addition);
  dos_close(old_file);
  bool written = dos_write(new_file, edit.text.data(), edit.text.size()) == edit.text.size() &&
                 dos_flush(new_file);
  if (dos_close(new_file) != DosStatus::ok) written = false;
  if (!written) {
    const int error = errno;
    sysop_failure_note(console, "talldoor", "write", names.door_sys, DosStatus::io_error, error);
    dos_remove(names.door_sys);
    restore(names);
    console_printf(console, "\n\r " CP437_SQUARE " Unable to create file \"%s\"", shown.c_str());
    return door_sys_exit_not_found_or_not_creatable;
  }
  dos_remove(names.temp_file);

  if (edit.lines == DoorSysLines) {
    console_write(console, "\n\r " CP437_SQUARE " Process Completed");
    console_write(console, "\n\r\n\r");
    return door_sys_exit_completed;
  }
  console_bell(console);
  console_printf(
      console, "\n\r " CP437_SQUARE " Incorrect DOOR.SYS file format. only %d line(s) read\n\r\n\r",
      edit.lines);
  console_hold_tone(console, 2);
  return door_sys_exit_short_file;
}

}  // namespace

int run_talldoor(ToolConsole& console, const std::vector<std::string>& args) {
  write_banner(console);
  int exit_code;
  if (args.size() != 3) {
    write_usage(console, args.empty() ? std::string("talldoor") : args[0]);
    exit_code = door_sys_exit_usage;
  } else {
    exit_code = modify(console, args[1], args[2]);
  }
  console_restore(console);
  return exit_code;
}
