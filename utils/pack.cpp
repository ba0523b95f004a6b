// PACK, step by step (the order and why it is safe: pack.h).
#include "utils/pack.h"

#include <cstdio>

#include "common/voter_record.h"
#include "platform/dos_file.h"
#include "utils/dir_sync.h"
#include "utils/kept_name.h"
#include "utils/pack_booths.h"

namespace {

// Closes its file however the run ends.
struct OpenFile {
  DosFile file;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { dos_close(file); }
};

int error_opening(Console& console, const std::string& name, int exit_code) {
  console_printf(console, "\n\r \376 Error Opening \"%s\", Program Terminated", name.c_str());
  return exit_code;
}

// After a failed create or write: the new booth file, when it is ours, goes,
// and the temporary file takes the booth file's name again. The rename never
// replaces a file, so should anything else now have the name, the temporary
// file stays and the next run finds it.
void put_booth_file_back(const MaintNames& names, DosFile& product, bool product_is_ours) {
  dos_close(product);
  if (product_is_ours) dos_remove(names.booth_file);
  if (dos_rename(names.temp_file, names.booth_file) == DosStatus::ok) {
    sync_directory_of(names.booth_file);
  }
}

int renumber_voters(Console& console, const MaintNames& names, DosFile& voters,
                    const std::vector<std::int64_t>& dropped) {
  console_printf(console, "\n\r \376 Open \"%s\" for read", names.voter_file.c_str());
  std::int64_t count = voter_record_count(dos_file_length(voters));
  console_printf(console, "\n\r \376 Total %d User Record(s) Detected", static_cast<int>(count));
  std::uint8_t record[VoterRecordSize];
  std::uint8_t marks[MaxBoothRecords];
  constexpr std::int64_t record_size = static_cast<std::int64_t>(VoterRecordSize);
  constexpr std::size_t marks_offset = VoterNameFieldSize;
  for (std::int64_t i = 0; i < count; ++i) {
    for (std::size_t d = 0; d < dropped.size(); ++d) console_write(console, " . ");
    if (!dos_seek(voters, i * record_size, SEEK_SET) ||
        dos_read(voters, record, VoterRecordSize) != VoterRecordSize) {
      break;  // the file got shorter under us: nothing more to renumber
    }
    drop_marks(dropped, record + marks_offset, marks);
    std::copy(marks, marks + MaxBoothRecords, record + marks_offset);
    if (!dos_seek(voters, i * record_size, SEEK_SET) ||
        dos_write(voters, record, VoterRecordSize) != VoterRecordSize) {
      console_printf(console, "\n\r \376 Unable to write to \"%s\", Program Terminated",
                     names.voter_file.c_str());
      return maint_exit_file_operation_failed;
    }
  }
  if (!dos_flush(voters) || dos_close(voters) != DosStatus::ok) {
    console_printf(console, "\n\r \376 Unable to write to \"%s\", Program Terminated",
                   names.voter_file.c_str());
    return maint_exit_file_operation_failed;
  }
  console_printf(console, "\n\r \376 Total %d User Record processed", static_cast<int>(count));
  return maint_exit_completed;
}

}  // namespace

void drop_marks(const std::vector<std::int64_t>& dropped, const std::uint8_t* old_marks,
                std::uint8_t* new_marks) {
  int out = 0;
  std::size_t next_dropped = 0;
  for (int k = 0; k < MaxBoothRecords; ++k) {
    while (next_dropped < dropped.size() && dropped[next_dropped] < k) ++next_dropped;
    if (next_dropped < dropped.size() && dropped[next_dropped] == k) continue;
    new_marks[out++] = old_marks[k];
  }
  while (out < MaxBoothRecords) new_marks[out++] = 0;
}

int pack_database(Console& console, const MaintNames& names) {
  console_printf(console, "\n\r \376 Pack Tallybox Voting Booth Database file \"%s\"",
                 names.booth_file.c_str());
  OpenFile source;   // the records to pack: the booth file, later the temporary file
  OpenFile product;  // the new booth file
  OpenFile voters;
  // Files are reached under their names on disk; messages show the names
  // the command line made.
  MaintNames paths = names;
  paths.booth_file = kept_name(names.booth_file);

  bool recovering = dos_file_exists(names.temp_file);
  if (recovering) {
    if (dos_open(names.temp_file, "r+b", source.file) != DosStatus::ok) {
      return error_opening(console, names.temp_file, maint_exit_booth_not_openable);
    }
    DosStatus status = dos_open(paths.booth_file, "r+b", product.file);
    if (status != DosStatus::ok && status != DosStatus::not_found) {
      return error_opening(console, names.booth_file, maint_exit_booth_not_openable);
    }
    if (status == DosStatus::ok && !is_partial_pack(source.file, product.file)) {
      console_printf(console,
                     "\n\r \376 \"%s\" left by an interrupted PACK does not match \"%s\", "
                     "Program Terminated",
                     names.temp_file.c_str(), names.booth_file.c_str());
      return maint_exit_temp_file_left;
    }
    console_printf(console, "\n\r \376 Rebuild \"%s\" from \"%s\" left by an interrupted PACK",
                   names.booth_file.c_str(), names.temp_file.c_str());
  } else if (dos_open(paths.booth_file, "r+b", source.file) != DosStatus::ok) {
    return error_opening(console, names.booth_file, maint_exit_booth_not_openable);
  }

  BoothScan scan = scan_booths(source.file);
  bool voters_missing = false;
  if (!scan.dropped.empty()) {
    DosStatus status = dos_open(names.voter_file, "r+b", voters.file);
    if (status == DosStatus::not_found) {
      voters_missing = true;  // no marks anywhere, so nothing can get out of step
    } else if (status != DosStatus::ok) {
      console_printf(console, "\n\r \376 Pack Tallybox User Database file \"%s\"",
                     names.voter_file.c_str());
      return error_opening(console, names.voter_file, maint_exit_voter_not_openable);
    }
  }

  if (!recovering) {
    if (dos_rename(paths.booth_file, names.temp_file) != DosStatus::ok) {
      console_printf(console, "\n\r \376 Unable to rename \"%s\" to \"%s\", Program Terminated",
                     names.booth_file.c_str(), names.temp_file.c_str());
      return maint_exit_file_operation_failed;
    }
    sync_directory_of(names.temp_file);
  }

  console_printf(console, "\n\r \376 Open \"%s\" for read", names.booth_file.c_str());
  bool product_ready;
  if (product.file.fd >= 0) {
    product_ready = dos_truncate(product.file, 0) && dos_seek(product.file, 0, SEEK_SET);
  } else {
    // Opened without truncating: should another program have created the
    // name in the moment since the rename, its file is not cut but left.
    product_ready = dos_open(paths.booth_file, "a+b", product.file) == DosStatus::ok &&
                    dos_file_length(product.file) == 0;
  }
  if (!product_ready) {
    bool ours = product.file.fd >= 0 && dos_file_length(product.file) == 0;
    put_booth_file_back(paths, product.file, ours);
    console_printf(console, "\n\r \376 Unable to create \"%s\", Program Terminated",
                   names.booth_file.c_str());
    return maint_exit_file_operation_failed;
  }
  console_write(console, "\n\r");

  bool copied = copy_kept_booths(source.file, product.file) && dos_flush(product.file);
  if (!copied || dos_close(product.file) != DosStatus::ok) {
    put_booth_file_back(paths, product.file, true);
    console_printf(console, "\n\r \376 Unable to write to \"%s\", Program Terminated",
                   names.booth_file.c_str());
    return maint_exit_file_operation_failed;
  }
  console_printf(console, "\n\r \376 Total %d of %d Voting Booth(s) Deleted",
                 static_cast<int>(scan.dropped.size()), static_cast<int>(scan.records));

  // The packed file is on the disk; the copy may go. Its deletion must be
  // durable before any mark moves, or a crash could bring it back to be
  // packed, and the marks moved, a second time. A copy that cannot be
  // deleted stays for the next run, which finds the booth file already
  // packed and moves the marks then.
  dos_close(source.file);
  if (dos_remove(names.temp_file) != DosStatus::ok) {
    console_printf(console, "\n\r \376 Unable to delete \"%s\", Program Terminated",
                   names.temp_file.c_str());
    return maint_exit_file_operation_failed;
  }
  sync_directory_of(names.temp_file);

  if (scan.dropped.empty()) return maint_exit_completed;
  console_printf(console, "\n\r \376 Pack Tallybox User Database file \"%s\"",
                 names.voter_file.c_str());
  if (voters_missing) {
    return error_opening(console, names.voter_file, maint_exit_voter_not_openable);
  }
  return renumber_voters(console, names, voters.file, scan.dropped);
}
