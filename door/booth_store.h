// The door's operations on the booth file, without any screen.
//
// Each operation opens the file through the shared open, works and closes it
// again, so no booth file stays open while the door waits for the caller. A
// change to a record is read and written within one open, so that counts
// written by other nodes in the meantime survive. The screens turn the
// statuses below into the caller's messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/board_files.h"
#include "common/booth_open.h"
#include "common/booth_record.h"
#include "door/shared_open.h"
#include "platform/fixed_record_file.h"

/// The pair as the door keeps it for the call: its names, and the vote
/// record kept open from vote to vote (looked at and written through while
/// its name still names it), so that a vote's exclusive hold opens no file
/// by name but the pair.
struct DoorPair {
  BoardFiles files;
  KeptFixedRecord vote_record;
};

enum class BoothStatus {
  ok,
  open_failed,    // missing, held for longer than the shared open waits, ...
  read_short,     // no whole record at that position
  write_short,    // the record could not be written whole
  full,           // append: the file already holds MaxBoothRecords records
  cancelled,      // update: the change refused to go ahead
  moved,          // update: another question now lies at that position
  pair_unusable,  // an interrupted PACK left a name that is no ordinary file,
                  // or its voter file could not be put in place
};

/// Reads record `n` ("rb", the shared lock). Fails with read_short for a position at or
/// beyond the last whole record.
BoothStatus read_booth_record(const std::string& file_name, int n, BoothRecord& record,
                              const OpenWait& policy);

/// One record found by a scan: its position and its contents.
struct ScannedBooth {
  int position;
  BoothRecord record;
};

/// Reads the records one after another from the start ("rb") until a read
/// returns less than a whole record, or until `max_records` records have been
/// read: positions from `max_records` on are never read, since the voter
/// marks and the question list have no room for them. The file is held with
/// the shared lock, so that scans of several nodes do not wait for each
/// other. `while_held` runs after the read with the file still open (see
/// update_booth_record); with `pair`, the voter file is made usable first
/// (see open_booths_for_marks), so `while_held` may read marks.
BoothStatus scan_booths(const std::string& file_name, std::vector<ScannedBooth>& records,
                        const OpenWait& policy, int max_records = MaxBoothRecords,
                        const std::function<void(DosFile& held)>& while_held = nullptr,
                        DoorPair* pair = nullptr);

/// scan_booths without decoding: `bytes` receives the whole records read, as
/// they are on disk (common/booth_bytes.h reads them).
BoothStatus scan_booth_bytes(const std::string& file_name, std::vector<std::uint8_t>& bytes,
                             const OpenWait& policy, int max_records = MaxBoothRecords,
                             const std::function<void(DosFile& held)>& while_held = nullptr,
                             DoorPair* pair = nullptr);

/// Opens the booth file in `mode` ("rb" or "r+b") through the one way every
/// program takes into it (common/booth_open.h): what an interrupted PACK,
/// RESET or RESTORE left beside the pair is settled first, so a step that
/// reads or writes voter marks may do so while holding it. A leftover that
/// is not an ordinary file is never touched: pair_unusable, with the reason
/// in last_leftover_refusal. `pair` without names: the files beside
/// `file_name`.

/// The door's side of an open of the pair: what settling did goes to the
/// leftover note, a refusal is kept for last_leftover_refusal, a failed open
/// for last_data_file_failure.
BoothStatus booth_open_status(const BoothOpened& opened, const std::string& booth_name);
BoothStatus open_booths_for_marks(const std::string& file_name, const char* mode, DosFile& file,
                                  const OpenWait& policy, DoorPair& pair);

/// Where the door tells the sysop what settling did (the log).
void set_leftover_note(const std::function<void(const std::string&)>& note);

/// Why the last open was refused for a leftover.
const std::string& last_leftover_refusal();

/// Writes `record` at position `n` of a booth file held open for writing
/// (update_booth_record's `while_held` takes a change back with it).
bool write_record_at(DosFile& file, int n, const BoothRecord& record);

/// True when `a` and `b` are the same question: the same question text,
/// creator and time of creation. Counts and flags may differ.
bool same_question(const BoothRecord& a, const BoothRecord& b);

/// Reads record `n` afresh, lets `change` edit it and writes it back at the
/// same position, all within one open ("r+b"). On entry `record` is the copy
/// the caller saw: when the fresh record is not the same question (the sysop
/// packed the file meanwhile and the records moved), nothing is written and
/// the result is moved. When `change` returns false, nothing is written and
/// the result is cancelled. After a whole write, `while_held` runs with the
/// file still open, so that a step that must follow the write (the caller's
/// voter mark) is done before any other program can take the booth file.
/// `record` holds the record as read (and, on ok, as written). A vote is no
/// such change: it is one transaction of its own (common/vote_commit.h).
BoothStatus update_booth_record(const std::string& file_name, int n, BoothRecord& record,
                                const std::function<bool(BoothRecord&)>& change,
                                const OpenWait& policy,
                                const std::function<void(DosFile& held)>& while_held = nullptr);

/// Appends `record` (creating the file when missing) unless the file already
/// holds MaxBoothRecords or more whole records. A partial record left at the
/// end by an interrupted write is overwritten, so that the new record starts
/// at a whole multiple of the record size; a write that fails is cut off
/// again. `position` receives the new record's position.
BoothStatus append_booth_record(const std::string& file_name, const BoothRecord& record,
                                int& position, const OpenWait& policy);
