// The door's program-wide state: the settings made at start-up and the
// caller's voter record, kept for the whole call.
//
// The kit calls the door back without arguments (the configuration keyword
// hook, the before-exit step), so the state is one program-wide record;
// run_door starts every call from a fresh one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/voter_record.h"
#include "door/shared_open.h"

/// Filter bits of the question chooser.
constexpr int LIST_VOTED = 1;
constexpr int LIST_NOT_VOTED = 2;

struct DoorState {
  // Settings made by start-up; only call_votes changes afterwards.
  std::string start_dir;              // where the BBS started us; restored at exit
  std::string data_dir;               // at most 79 characters
  std::string database_name;          // at most 8 characters
  std::string logon_pattern;          // database_name + ".A*"
  std::string booth_file_name;        // database_name + ".QST"
  std::string voter_file_name;        // database_name + ".USR"
  std::optional<long> manager_level;  // -C; wide enough for any typed number
  bool no_page = false;               // -NOPAGE
  bool no_hangup = false;             // -NOHANG
  bool no_add = false;                // -NOQUE
  bool delete_locked = true;          // -DEL clears it
  std::uint8_t callers_may_add = 1;   // configuration "AllowAdd"
  int results_filter = LIST_VOTED;    // configuration "ViewUnanswered"
  bool privileged = false;
  int call_votes = 0;

  // The caller's own voter record and its position in the voter file.
  VoterRecord voter;
  std::int16_t voter_index = 0;

  // The booth file while a vote's voter mark is written under its lock (the
  // voter file's open may run the kit's service step, which may end the
  // call): the before-exit step closes it.
  DosFile* held_booth_file = nullptr;

  // Whether the base has a network side file, and when that was looked at
  // (door/network_poll.cpp).
  bool networked = false;
  std::chrono::steady_clock::time_point networked_checked{};

  // How shared data files are opened (the retry limit is a setting so that
  // tests need not hold a file for the full time).
  OpenWait open_policy;
};

/// The one door of the program.
extern DoorState door_state;

/// The door's wait for a held file: the kit's service step between
/// tries, timed by the kit's clock, the caller told after a second, limited
/// to `limit_seconds`.
OpenWait door_open_policy(int limit_seconds = OpenWaitStandardSeconds);
