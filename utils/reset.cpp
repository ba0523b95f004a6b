#include "utils/reset.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_file.h"
#include "utils/booth_bytes.h"

namespace {

// Zeroes the counters of every whole record in place; a partial record at the
// end is left as it is. Returns false when a write failed.
bool reset_counters(DosFile& booths, int& count) {
  std::uint8_t record[BoothRecordSize];
  constexpr std::int64_t record_size = static_cast<std::int64_t>(BoothRecordSize);
  for (std::int64_t n = 0;; ++n) {
    if (!dos_seek(booths, n * record_size, SEEK_SET) ||
        dos_read(booths, record, BoothRecordSize) != BoothRecordSize) {
      return true;
    }
    std::memset(record + BoothVotesOffset, 0, BoothCountersSize);
    if (!dos_seek(booths, n * record_size, SEEK_SET) ||
        dos_write(booths, record, BoothRecordSize) != BoothRecordSize) {
      return false;
    }
    ++count;
  }
}

// Removes the voter file the way DOS would: not while another program holds
// it. Returns the MaintExit code.
int remove_voter_file(Console& console, const std::string& voter_file) {
  DosFile voters;
  DosStatus status = dos_open(voter_file, "r+b", voters);
  bool removed = status == DosStatus::ok && dos_remove(voter_file) == DosStatus::ok;
  dos_close(voters);
  if (removed) {
    console_printf(console, "\n\r \376 Removed USER file \"%s\"", voter_file.c_str());
    return maint_exit_completed;
  }
  console_printf(console, "\n\r \376 Unable to Remove USER file \"%s\"", voter_file.c_str());
  // Without a voter file no caller has a recorded vote: the reset is complete.
  return status == DosStatus::not_found ? maint_exit_completed : maint_exit_voter_not_removable;
}

}  // namespace

int reset_database(Console& console, const MaintNames& names) {
  console_printf(console, "\n\r \376 RESET Tallybox Voting Booth Database file \"%s\"",
                 names.booth_file.c_str());
  // Either file means a PACK that has not finished: the booth file may be
  // incomplete, or a renumbered voter file would bring back the votes that
  // this RESET removes once the next PACK puts it in place.
  for (const std::string* left : {&names.temp_file, &names.voter_temp_file}) {
    if (dos_file_exists(*left)) {
      console_printf(console,
                     "\n\r \376 \"%s\" left by an interrupted PACK, run PACK first, "
                     "Program Terminated",
                     left->c_str());
      return maint_exit_temp_file_left;
    }
  }
  DosFile booths;
  if (dos_open(names.booth_file, "r+b", booths) != DosStatus::ok) {
    console_printf(console, "\n\r \376 Error Opening \"%s\", Program Terminated",
                   names.booth_file.c_str());
    return maint_exit_booth_not_openable;
  }
  console_printf(console, "\n\r \376 Open \"%s\" for read", names.booth_file.c_str());
  console_write(console, "\n\r");
  int count = 0;
  bool written = reset_counters(booths, count) && dos_flush(booths);
  if (dos_close(booths) != DosStatus::ok) written = false;
  if (!written) {
    console_printf(console, "\n\r \376 Unable to write to \"%s\", Program Terminated",
                   names.booth_file.c_str());
    return maint_exit_file_operation_failed;
  }
  console_printf(console, "\n\r \376 Total %d Voting Booth(s) Reset", count);
  return remove_voter_file(console, names.voter_file);
}
