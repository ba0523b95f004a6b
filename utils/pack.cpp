// PACK, step by step (the order and why it is safe: pack.h).
#include "utils/pack.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/voter_record.h"
#include "platform/dos_file.h"
#include "utils/file_replace.h"
#include "utils/kept_name.h"
#include "utils/pack_booths.h"
#include "utils/pack_seam.h"
#include "utils/pack_voters.h"

namespace {

// Closes its file however the run ends.
struct OpenFile {
  DosFile file;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { dos_close(file); }
  bool is_open() const { return file.fd >= 0; }
};

int error_opening(Console& console, const std::string& name, int exit_code) {
  console_printf(console, "\n\r \376 Error Opening \"%s\", Program Terminated", name.c_str());
  return exit_code;
}

int failed(Console& console, const char* what, const std::string& name) {
  console_printf(console, "\n\r \376 Unable to %s \"%s\", Program Terminated", what, name.c_str());
  return maint_exit_file_operation_failed;
}

bool sync_step(const std::string& name) {
  bool synced = dos_sync_directory(name) == DosStatus::ok;
  pack_step_done();
  return synced;
}

// After a failed step before the commit: the renumbered voter file and the
// new booth file, when it is ours, go, and the copy takes the booth file's
// name again. That rename never replaces a file, so should anything else now
// have the name, the copy stays and the next run finds it.
void put_back(const MaintNames& paths, OpenFile& product, bool product_is_ours,
              OpenFile& renumbered) {
  if (renumbered.is_open()) {
    dos_close(renumbered.file);
    dos_remove(paths.voter_temp_file);
  }
  dos_close(product.file);
  if (product_is_ours) dos_remove(paths.booth_file);
  if (dos_rename(paths.temp_file, paths.booth_file) == DosStatus::ok) {
    dos_sync_directory(paths.booth_file);
  }
}

// A renumbered voter file with no copy of the booth file beside it was left
// by a run that stopped after its commit: it holds every caller's marks
// moved, the voter file holds them at the old positions.
int finish_voter_file(Console& console, const MaintNames& names) {
  OpenFile renumbered;
  OpenFile voters;
  if (dos_open(names.voter_temp_file, "r+b", renumbered.file) != DosStatus::ok) {
    return error_opening(console, names.voter_temp_file, maint_exit_voter_not_openable);
  }
  DosStatus status = dos_open(names.voter_file, "r+b", voters.file);
  if (status != DosStatus::ok && status != DosStatus::not_found) {
    return error_opening(console, names.voter_file, maint_exit_voter_not_openable);
  }
  console_printf(console, "\n\r \376 Complete \"%s\" from \"%s\" left by an interrupted PACK",
                 names.voter_file.c_str(), names.voter_temp_file.c_str());
  // Callers that a door registered since are only in the voter file, past
  // the records the run renumbered; their marks count the packed positions.
  if (voters.is_open()) {
    VoterPass tail = append_tail(voters.file, renumbered.file);
    if (tail == VoterPass::read_failed) return failed(console, "read from", names.voter_file);
    if (tail == VoterPass::write_failed) return failed(console, "write to", names.voter_temp_file);
  }
  if (!dos_flush(renumbered.file)) return failed(console, "write to", names.voter_temp_file);
  pack_step_done();
  if (!replace_file(names.voter_temp_file, names.voter_file)) {
    return failed(console, "rename", names.voter_temp_file);
  }
  pack_step_done();
  sync_step(names.voter_file);
  return maint_exit_completed;
}

}  // namespace

int pack_database(Console& console, const MaintNames& names) {
  console_printf(console, "\n\r \376 Pack Tallybox Voting Booth Database file \"%s\"",
                 names.booth_file.c_str());
  // Files are reached under their names on disk; messages show the names
  // the command line made.
  MaintNames paths = names;
  paths.booth_file = kept_name(names.booth_file);

  bool recovering = dos_file_exists(names.temp_file);
  if (!recovering && dos_file_exists(names.voter_temp_file)) {
    int finished = finish_voter_file(console, names);
    if (finished != maint_exit_completed) return finished;
  }

  OpenFile source;   // the records to pack: the booth file, later the copy
  OpenFile product;  // the new booth file
  OpenFile voters;
  OpenFile renumbered;  // the new voter file
  if (recovering) {
    if (dos_open(names.temp_file, "r+b", source.file) != DosStatus::ok) {
      return error_opening(console, names.temp_file, maint_exit_booth_not_openable);
    }
    // Not committed: the voter file still holds the marks where they were,
    // and this run moves them anew.
    dos_remove(names.voter_temp_file);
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
    // Not made durable by itself: either name may come back after a crash
    // before the commit, and both are recovered.
    pack_step_done();
  }

  console_printf(console, "\n\r \376 Open \"%s\" for read", names.booth_file.c_str());
  bool product_ready;
  if (product.is_open()) {
    product_ready = dos_truncate(product.file, 0) && dos_seek(product.file, 0, SEEK_SET);
  } else {
    // Opened without truncating: should another program have created the
    // name in the moment since the rename, its file is not cut but left.
    product_ready = dos_open(paths.booth_file, "a+b", product.file) == DosStatus::ok &&
                    dos_file_length(product.file) == 0;
  }
  if (!product_ready) {
    bool ours = product.is_open() && dos_file_length(product.file) == 0;
    put_back(paths, product, ours, renumbered);
    return failed(console, "create", names.booth_file);
  }
  pack_step_done();
  console_write(console, "\n\r");

  if (!copy_kept_booths(source.file, product.file)) {
    put_back(paths, product, true, renumbered);
    return failed(console, "write to", names.booth_file);
  }
  pack_step_done();
  console_printf(console, "\n\r \376 Total %d of %d Voting Booth(s) Deleted",
                 static_cast<int>(scan.dropped.size()), static_cast<int>(scan.records));

  std::int64_t voter_records = 0;
  if (voters.is_open()) {
    console_printf(console, "\n\r \376 Pack Tallybox User Database file \"%s\"",
                   names.voter_file.c_str());
    console_printf(console, "\n\r \376 Open \"%s\" for read", names.voter_file.c_str());
    voter_records = voter_record_count(dos_file_length(voters.file));
    console_printf(console, "\n\r \376 Total %d User Record(s) Detected",
                   static_cast<int>(voter_records));
    if (dos_open(names.voter_temp_file, "wb", renumbered.file) != DosStatus::ok) {
      put_back(paths, product, true, renumbered);
      return failed(console, "create", names.voter_temp_file);
    }
    pack_step_done();
    VoterPass pass =
        write_renumbered_voters(console, voters.file, renumbered.file, scan.dropped, voter_records);
    if (pass == VoterPass::ok && !dos_flush(renumbered.file)) pass = VoterPass::write_failed;
    if (pass != VoterPass::ok) {
      put_back(paths, product, true, renumbered);
      return pass == VoterPass::read_failed ? failed(console, "read from", names.voter_file)
                                            : failed(console, "write to", names.voter_temp_file);
    }
    pack_step_done();
  }
  // The new files and their names are on the disk before the copy goes.
  if (!dos_flush(product.file) || !sync_step(names.booth_file)) {
    put_back(paths, product, true, renumbered);
    return failed(console, "write to", names.booth_file);
  }

  // The commit. A copy that cannot be deleted keeps the old pair. It is
  // deleted while still held, so that a program waiting for its lock finds
  // it without a name and opens the name again.
  if (dos_remove(names.temp_file) != DosStatus::ok) {
    put_back(paths, product, true, renumbered);
    return failed(console, "delete", names.temp_file);
  }
  dos_close(source.file);
  pack_step_done();
  // Durable before the voter file is replaced: a deletion that a crash
  // undid would have the next run move the marks a second time. Unsure of
  // it, the run stops here; the next one finds the renumbered file, or the
  // copy again, and goes on from either.
  if (!sync_step(names.temp_file)) return failed(console, "delete", names.temp_file);

  if (scan.dropped.empty()) return maint_exit_completed;
  if (voters_missing) {
    console_printf(console, "\n\r \376 Pack Tallybox User Database file \"%s\"",
                   names.voter_file.c_str());
    return error_opening(console, names.voter_file, maint_exit_voter_not_openable);
  }
  // A rename that fails leaves the renumbered file for the next run.
  if (!replace_file(names.voter_temp_file, names.voter_file)) {
    return failed(console, "rename", names.voter_temp_file);
  }
  pack_step_done();
  sync_step(names.voter_file);
  console_printf(console, "\n\r \376 Total %d User Record processed",
                 static_cast<int>(voter_records));
  return maint_exit_completed;
}
