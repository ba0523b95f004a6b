// Opening the data files that several door nodes and the sysop's tools share.
//
// The only coordination between nodes is the operating system refusing an
// open while another program holds the file. The door waits that out as
// every program does (common/open_wait.h), with the kit's service step
// between tries, which keeps the caller's line served; what fails is kept
// for the sysop's note.
#pragma once

#include <string>

#include "common/open_wait.h"
#include "platform/dos_file.h"
#include "platform/dos_status.h"

/// open_waiting, with a failure kept for last_data_file_failure.
DosStatus shared_open(const std::string& name, const char* mode, DosFile& file,
                      const OpenWait& policy);

/// The last failure met with a shared data file, for the sysop's note: the
/// file, the operation ("open", "read", "write to"), and why.
struct DataFileFailure {
  std::string name;
  const char* operation = "";
  DosStatus status = DosStatus::ok;
  int error = 0;  // errno at the failure
};

/// shared_open records its failures; the door's file operations record the
/// reads and writes that fail, with errno as the failure left it.
void note_data_file_failure(const std::string& name, const char* operation);
void note_data_file_failure(const DataFileFailure& failure);
const DataFileFailure& last_data_file_failure();
