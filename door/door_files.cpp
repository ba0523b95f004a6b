#include "door/door_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/booth_open.h"
#include "door/booth_store.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "kit/kit.h"
#include "platform/dos_reason.h"
#include "platform/fixed_record_file.h"

namespace {

struct BoardCache {
  std::string booth_file_name;
  std::string voter_file_name;
  // The vote record stays open from vote to vote: each vote then looks at
  // it and writes it without opening it by name, inside the booth file's
  // exclusive hold, where every call keeps the other nodes waiting.
  DoorPair pair;
};

// Tells the sysop which leftover stops the door, on the console and in the
// log, where the sysop's notes go (stderr may be a log the BBS shows the
// caller); the caller's texts stay.
void log_pair_problem() {
  kit_sysop_note(last_leftover_refusal() + ": the door will not use the database");
}

}  // namespace

void note_failure() {
  const DataFileFailure& failure = last_data_file_failure();
  if (failure.name.empty()) return;
  // The door works in its data directory: the sysop reads the whole path.
  std::string path = failure.name;
  if (path.front() != '/' && !door_state.data_dir.empty()) {
    path = door_state.data_dir + (door_state.data_dir.back() == '/' ? "" : "/") + path;
  }
  std::string note = dos_failure_text(failure.operation, path, failure.status, failure.error);
  // Files the door makes as it goes (the vote record above all) fail this
  // way in a directory the BBS's user may not write, even when every data
  // file in it is writable: the directory is what to fix.
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  if ((failure.error == EACCES || failure.error == EROFS) && access(path.c_str(), F_OK) != 0 &&
      access(dir.c_str(), W_OK) != 0) {
    note = "cannot make \"" + path + "\": the data directory \"" + dir +
           "\" does not let the door's user make files in it (" + std::strerror(failure.error) +
           "); give that user write rights to the directory (writable files alone are not "
           "enough)";
  }
  kit_sysop_note(note);
}

DoorPair& door_board() {
  static BoardCache cache;
  if (cache.booth_file_name != door_state.booth_file_name ||
      cache.voter_file_name != door_state.voter_file_name) {
    cache.booth_file_name = door_state.booth_file_name;
    cache.voter_file_name = door_state.voter_file_name;
    cache.pair.files = board_files(cache.booth_file_name, cache.voter_file_name);
    fixed_record_let_go(cache.pair.vote_record);
  }
  return cache.pair;
}

std::int16_t report_booth_failure(BoothStatus status) {
  switch (status) {
    case BoothStatus::ok:
      return 1;
    case BoothStatus::pair_unusable:
      log_pair_problem();
      show_refusal("Unable to access the question file.\n\r");
      return 0;
    case BoothStatus::open_failed:
      note_failure();
      show_refusal("Unable to access the question file.\n\r");
      return 0;
    case BoothStatus::read_short:
    case BoothStatus::moved:
      show_refusal("Unable to read from question file.\n\r");
      return 0;
    default:
      note_failure();
      show_refusal("Unable to write question to file.\n\r");
      return 0;
  }
}

std::int16_t register_voter() {
  // Only an interrupted PACK's voter file still to be put in place makes the
  // booth file's lock necessary here: marks read now would be the old ones.
  // Taken only then, so that a caller does not wait at logon while the
  // sysop's editor holds the booth file.
  // A leftover that is no ordinary file is reported here once; the list and
  // the vote refuse the database while it is there.
  DosFile booths;
  DoorPair& pair = door_board();
  if (pair_state(pair.files, &pair.vote_record) != PairState::whole &&
      open_booths_for_marks(door_state.booth_file_name, "rb", booths, door_state.open_policy,
                            pair) == BoothStatus::pair_unusable) {
    log_pair_problem();
  }
  const VoterStatus status =
      register_voter_record(door_state.voter_file_name, door_control.caller_name, door_state.voter,
                            door_state.voter_index, door_state.open_policy);
  dos_close(booths);
  return status == VoterStatus::ok ? 1 : 0;
}

std::int16_t report_voter_save(VoterStatus status) {
  switch (status) {
    case VoterStatus::ok:
      return 1;
    case VoterStatus::open_failed:
      note_failure();
      show_refusal("Unable to access the user file.\n\r");
      return 0;
    case VoterStatus::full:
      kit_sysop_note("\"" + door_state.voter_file_name +
                     "\" holds the most callers it can (30000); run RESET to start afresh");
      show_refusal("Unable to write to user file.\n\r");
      return 0;
    default:
      note_failure();
      show_refusal("Unable to write to user file.\n\r");
      return 0;
  }
}
