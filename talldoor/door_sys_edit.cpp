/*
 * Works out the two file names and the new text on strings alone, without touching a file.
 */
#include "talldoor/door_sys_edit.h"

DoorSysNames door_sys_names(const std::string& argument) {
  // A dot in a directory name ("../NODE.1/DOOR.SYS") is not the extension's.
  std::size_t name_start = argument.find_last_of("\\/");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  std::size_t dot = argument.find('.', name_start);
  // Without a dot, find gives npos and substr takes the whole argument.
  std::string base = argument.substr(0, dot);
  return DoorSysNames{base + ".SYS", base + ".TMP"};
}

DoorSysEdit edit_door_sys(std::string_view old_text, std::string_view addition) {
  DoorSysEdit edit;
  std::size_t at = 0;
  // Stops after 52 complete lines; text beyond them is dropped.
  while (edit.lines < DoorSysLines && at < old_text.size()) {
    std::size_t end = old_text.find('\n', at);
    if (end == std::string_view::npos) {
      edit.text.append(old_text.substr(at));  // no line end: copied, not counted
      break;
    }
    std::string_view line = old_text.substr(at, end - at);
    ++edit.lines;
    edit.text.append(line);
    if (edit.lines == DoorSysSysopLine) {
      edit.text.push_back(' ');
      edit.text.append(addition);
    }
    edit.text.push_back('\n');
    at = end + 1;
  }
  return edit;
}
