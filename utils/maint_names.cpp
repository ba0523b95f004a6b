/*
 * Turns the command line into a command, the set of file names that share one base, and the
 * optional number and file name for a restore.
 */
#include "utils/maint_names.h"

#include <cctype>

#include "common/board_files.h"

namespace {

bool equal_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return i == a.size() && b[i] == '\0';
}

}  // namespace

MaintCommand parse_maint_command(const std::string& parameter) {
  if (equal_ignoring_case(parameter, "Pack")) return MaintCommand::pack;
  if (equal_ignoring_case(parameter, "RESET")) return MaintCommand::reset;
  if (equal_ignoring_case(parameter, "CHECK")) return MaintCommand::check;
  if (equal_ignoring_case(parameter, "RESTORE")) return MaintCommand::restore;
  return MaintCommand::invalid;
}

MaintNames maint_names(const std::string& file_name_argument) {
  std::string base = "TALLYBOX";
  // A path is kept whole (names are no longer DOS names of eight letters);
  // only the last name's extension is dropped.
  if (!file_name_argument.empty()) {
    const std::size_t name = file_name_argument.find_last_of("/\\");
    // Searching after the last separator spares points in directories: data.v1/VOTES.OLD gives
    // data.v1/VOTES. Without a point, find returns npos and the whole argument stays.
    base = file_name_argument.substr(
        0, file_name_argument.find('.', name == std::string::npos ? 0 : name + 1));
  }
  return MaintNames{base + ".QST", base + ".USR", base + BoothTempExtension, base + ".UTM"};
}

RestoreArguments restore_arguments(const std::vector<std::string>& args) {
  RestoreArguments restore;
  std::size_t next = 2;
  // An argument of digits alone is taken as the number, so a file with such a name can only follow
  // one.
  if (args.size() > next && !args[next].empty() &&
      args[next].find_first_not_of("0123456789") == std::string::npos) {
    const std::string& digits = args[next++];
    const std::size_t first = digits.find_first_not_of('0');
    // 007 gives 7; 000 and 100 give 0. Two digits at most also keep std::stoi from overflowing.
    const bool small = first != std::string::npos && digits.size() - first <= 2;
    restore.number = small ? std::stoi(digits.substr(first)) : 0;
  }
  if (args.size() > next) restore.file_name = args[next];
  return restore;
}
