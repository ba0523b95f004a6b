#include "utils/maint_names.h"

#include <cctype>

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
  return MaintCommand::invalid;
}

MaintNames maint_names(const std::string& file_name_argument) {
  std::string base = "TALLYBOX";
  if (!file_name_argument.empty()) {
    base = file_name_argument.substr(0, file_name_argument.find('.')).substr(0, 8);
  }
  return MaintNames{base + ".QST", base + ".USR", base + ".TMP", base + ".UTM"};
}
