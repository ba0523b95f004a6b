#include "door/door_files.h"

#include "door/booth_store.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/voter_store.h"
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

std::int16_t save_voter() {
  switch (save_voter_record(door_state.voter_file_name, door_state.voter, door_state.voter_index,
                            door_state.open_policy)) {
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
