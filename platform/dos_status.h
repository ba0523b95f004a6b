// One error vocabulary for everything that stands in for a DOS service.
//
// "Missing" and "held by another program" stay distinct from every other
// failure all the way up: the door's shared open retries only the second.
#pragma once

enum class DosStatus {
  ok,
  not_found,      // the file or a directory on its path does not exist
  access_denied,  // another open holds the file (the DOS sharing violation)
  io_error,       // anything else: permissions, disk full, bad name, ...
};

/// A short English word for a status, for logs and test output.
const char* dos_status_name(DosStatus status);

/// Turns an errno value into the vocabulary above, in one place.
DosStatus dos_status_from_errno(int error_number);
