// The board the door's interleave tests play on, with the tally it must
// keep whatever a sysop's tool does to it meanwhile, and the means to stop
// that tool (tallymaint-seamed) after a step and let it go again.
//
// Every board here keeps one invariant that any lost vote, double vote or
// misplaced mark breaks: the count of every record equals the number of
// callers whose mark is set at its position.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "door/testing/door_call.h"
#include "platform/testing/pty_program.h"

namespace interleave {

inline constexpr int voter_count = 30;
inline const char* const questions[] = {"Alpha?", "Beta?", "Gamma?", "Delta?", "Epsilon?"};
inline constexpr bool deleted_at[] = {false, true, false, true, false};
inline constexpr int question_count = 5;

inline bool marked(int voter, int position) {
  return (voter + position) % 3 == 0;
}

inline std::vector<BoothRecord> board_booths() {
  std::vector<BoothRecord> records;
  for (int p = 0; p < question_count; ++p) {
    int votes = 0;
    for (int i = 0; i < voter_count; ++i) votes += marked(i, p) ? 1 : 0;
    BoothRecord record = make_booth(questions[p], {"Yes", "No"}, {votes, 0});
    record.deleted = deleted_at[p] ? 1 : 0;
    records.push_back(record);
  }
  return records;
}

inline std::string board_voters() {
  std::string bytes;
  for (int i = 0; i < voter_count; ++i) {
    VoterRecord voter = make_voter("Voter " + std::to_string(i));
    for (int p = 0; p < question_count; ++p) voter.voted[p] = marked(i, p) ? 1 : 0;
    bytes += voter_bytes(voter);
  }
  return bytes + voter_bytes(make_voter("Ann Caller"));
}

// The voter file a program that holds the booth file would use: a committed
// PACK's .UTM takes the voter file's place before any mark is read.
inline std::string effective_voters(const ScratchDir& dir) {
  const bool copy = file_exists(dir.file("TALLYBOX.QNW"));
  if (!copy && file_exists(dir.file("TALLYBOX.UTM"))) return read_bytes(dir.file("TALLYBOX.UTM"));
  return file_exists(dir.file("TALLYBOX.USR")) ? read_bytes(dir.file("TALLYBOX.USR")) : "";
}

// Checks the invariant; returns the caller's marks set, by question text.
inline std::vector<std::string> expect_consistent(const ScratchDir& dir, const std::string& when) {
  const std::string booths = read_bytes(dir.file("TALLYBOX.QST"));
  const std::string voters = effective_voters(dir);
  EXPECT_EQ(booths.size() % BoothRecordSize, 0u) << when;
  std::vector<std::string> caller_marks;
  const int records = static_cast<int>(booths.size() / BoothRecordSize);
  for (int p = 0; p < records; ++p) {
    const BoothRecord record = booth_at(booths, p);
    int marks = 0;
    for (std::size_t at = 0; at + VoterRecordSize <= voters.size(); at += VoterRecordSize) {
      const VoterRecord voter = voter_at(voters, static_cast<int>(at / VoterRecordSize));
      if (voter.voted[p] == 0) continue;
      ++marks;
      if (field_text(voter.voter_name) == "Ann Caller") {
        caller_marks.emplace_back(field_text(record.question));
      }
    }
    int sum = 0;
    for (int k = 0; k < record.answer_count; ++k) sum += record.votes[k];
    EXPECT_EQ(record.total_votes, marks) << when << ": " << field_text(record.question);
    EXPECT_EQ(sum, record.total_votes) << when << ": " << field_text(record.question);
  }
  return caller_marks;
}

inline pid_t seamed_child = -1;

inline bool is_data_file(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string ext = path.substr(path.size() - 4);
  return ext == ".QST" || ext == ".USR";
}

// The door's first try at a data file while the PACK is stopped lets the
// PACK go on: the door meets the PACK mid-run, as it would on a busy board.
inline void wake_pack(const std::string& path) {
  if (seamed_child > 0 && is_data_file(path)) {
    kill(seamed_child, SIGCONT);
    seamed_child = -1;
  }
}

// Starts `tallymaint-seamed mode step command` on the board in `data_dir`
// and waits until it stopped, died or ended. Returns its pid (stopped) or
// -1, with `ended_normally` and `exit_code` set when it ran to its end.
inline pid_t start_seamed(const std::string& data_dir, const char* mode, int step,
                          const char* command, bool& ended_normally, int& exit_code,
                          const char* argument = nullptr) {
  ended_normally = false;
  const pid_t child = fork();
  if (child == 0) {
    setenv("TALLY", data_dir.c_str(), 1);
    const std::string program = built_program("tallymaint-seamed");
    const std::string step_text = std::to_string(step);
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), mode, step_text.c_str(), command, argument, nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) return child;
  ended_normally = WIFEXITED(status);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return -1;
}

}  // namespace interleave
