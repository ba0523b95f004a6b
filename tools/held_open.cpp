/*
 * Opens shared files with a bounded wait and puts a failed open into words for the sysop.
 */
#include "tools/held_open.h"

#include <cerrno>
#include <cstring>

#include "common/open_wait.h"

int held_open_limit_seconds() {
  return open_wait_limit_seconds();
}

DosStatus open_held_file(const std::string& dos_name, const char* mode, DosFile& file) {
  return open_waiting(dos_name, mode, file, tool_open_wait());
}

std::string open_failure_reason(DosStatus status, int error_number) {
  switch (status) {
    case DosStatus::ok:
      return "";
    case DosStatus::not_found:
      return "there is no such file (check the name and the data directory)";
    case DosStatus::access_denied:
      return "held by another program (tallyedit, or a door node) for " +
             std::to_string(held_open_limit_seconds()) + " seconds; try again later";
    case DosStatus::io_error:
      break;
  }
  // An io_error, or a value outside the cases, ends here; zero gets its own words because
  // strerror(0) would describe success.
  return error_number != 0 ? std::string(std::strerror(error_number)) : "an input/output error";
}
