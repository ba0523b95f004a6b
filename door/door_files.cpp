#include "door/door_files.h"

#include "door/booth_store.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "kit/kit.h"

std::int16_t read_booth(int n, BoothRecord& record) {
  switch (read_booth_record(door_state.booth_file_name, n, record, door_state.open_policy)) {
    case BoothStatus::ok:
      return 1;
    case BoothStatus::open_failed:
      show_refusal("Unable to access the question file.\n\r");
      return 0;
    default:
      show_refusal("Unable to read from question file.\n\r");
      return 0;
  }
}

std::int16_t register_voter() {
  const VoterStatus status =
      register_voter_record(door_state.voter_file_name, door_control.caller_name, door_state.voter,
                            door_state.voter_index, door_state.open_policy);
  return status == VoterStatus::ok ? 1 : 0;
}

VoterStatus save_voter(int n) {
  const VoterStatus status = save_voter_mark(door_state.voter_file_name, n, door_state.voter,
                                             door_state.voter_index, door_state.open_policy);
  if (status != VoterStatus::ok && n >= 0 && n < MaxBoothRecords) door_state.voter.voted[n] = 1;
  return status;
}

std::int16_t report_voter_save(VoterStatus status) {
  switch (status) {
    case VoterStatus::ok:
      return 1;
    case VoterStatus::open_failed:
      show_refusal("Unable to access the user file.\n\r");
      return 0;
    default:
      show_refusal("Unable to write to user file.\n\r");
      return 0;
  }
}
