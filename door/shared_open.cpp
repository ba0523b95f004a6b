/*
 * Wraps open_waiting and keeps one record of the latest data file failure, which shared_open and
 * the note_data_file_failure overloads overwrite and last_data_file_failure returns.
 */
#include "door/shared_open.h"

#include <cerrno>

namespace {

DataFileFailure last_failure;

}  // namespace

DosStatus shared_open(const std::string& name, const char* mode, DosFile& file,
                      const OpenWait& policy) {
  const DosStatus status = open_waiting(name, mode, file, policy);
  // A success leaves last_failure alone, so it may describe an earlier open.
  if (status != DosStatus::ok) last_failure = DataFileFailure{name, "open", status, errno};
  return status;
}

void note_data_file_failure(const std::string& name, const char* operation) {
  last_failure = DataFileFailure{name, operation, DosStatus::io_error, errno};
}

void note_data_file_failure(const DataFileFailure& failure) {
  last_failure = failure;
}

const DataFileFailure& last_data_file_failure() {
  return last_failure;
}
