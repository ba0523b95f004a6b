/*
 * Turns the words of the command line into a job and, for RESTORE, into a backup number and a file
 * name. It prints nothing itself. Bad input comes back as MaintCommand::invalid or as number 0,
 * and maint.cpp reports it.
 */
#include "maint/maint_command.h"

#include <cctype>

namespace {

bool equal_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  // Both strings must end together: "PAC" stops at i = 3 with the k of "Pack" left over, "PACKER"
  // at i = 4 with "ER" left over.
  return i == a.size() && b[i] == '\0';
}

}  // namespace

MaintCommand parse_maint_command(const std::string& parameter) {
  if (equal_ignoring_case(parameter, "Pack")) return MaintCommand::pack;
  if (equal_ignoring_case(parameter, "RESET")) return MaintCommand::reset;
  if (equal_ignoring_case(parameter, "CHECK")) return MaintCommand::check;
  if (equal_ignoring_case(parameter, "RESTORE")) return MaintCommand::restore;
  if (equal_ignoring_case(parameter, "LIST")) return MaintCommand::list;
  return MaintCommand::invalid;
}

RestoreArguments restore_arguments(const std::vector<std::string>& args) {
  RestoreArguments restore;
  std::size_t next = 2;
  if (args.size() > next && !args[next].empty() &&
      args[next].find_first_not_of("0123456789") == std::string::npos) {
    const std::string& digits = args[next++];
    const std::size_t first = digits.find_first_not_of('0');
    // Leading zeros do not count: "02" leaves one digit and gives 2, "100" leaves three and gives
    // 0. The length test also keeps std::stoi from throwing on digits too long for an int.
    const bool small = first != std::string::npos && digits.size() - first <= 2;
    restore.number = small ? std::stoi(digits.substr(first)) : 0;
  }
  if (args.size() > next) restore.file_name = args[next];
  return restore;
}
