// The door against a PACK stopped after each of its steps, and against a
// PACK killed after each of its steps: whatever the door does there (vote,
// add, delete), no vote is lost or counted twice, no mark lands on another
// question, and the next PACK leaves a whole board.
//
// Every board here keeps one invariant that any lost vote, double vote or
// misplaced mark breaks: the count of every record equals the number of
// callers whose mark is set at its position.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "door/door_call_support.h"
#include "door/door_pty_support.h"
#include "platform/dos_file_seam.h"

namespace {

constexpr int voter_count = 30;
const char* const questions[] = {"Alpha?", "Beta?", "Gamma?", "Delta?", "Epsilon?"};
constexpr bool deleted_at[] = {false, true, false, true, false};
constexpr int question_count = 5;

bool marked(int voter, int position) { return (voter + position) % 3 == 0; }

std::vector<BoothRecord> board_booths() {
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

std::string board_voters() {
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
std::string effective_voters(const ScratchDir& dir) {
  const bool copy = file_exists(dir.file("TALLYBOX.TMP"));
  if (!copy && file_exists(dir.file("TALLYBOX.UTM"))) return read_bytes(dir.file("TALLYBOX.UTM"));
  return file_exists(dir.file("TALLYBOX.USR")) ? read_bytes(dir.file("TALLYBOX.USR")) : "";
}

// Checks the invariant; returns the caller's marks set, by question text.
std::vector<std::string> expect_consistent(const ScratchDir& dir, const std::string& when) {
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

pid_t seamed_child = -1;

bool is_data_file(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string ext = path.substr(path.size() - 4);
  return ext == ".QST" || ext == ".USR";
}

// The door's first try at a data file while the PACK is stopped lets the
// PACK go on: the door meets the PACK mid-run, as it would on a busy board.
void wake_pack(const std::string& path) {
  if (seamed_child > 0 && is_data_file(path)) {
    kill(seamed_child, SIGCONT);
    seamed_child = -1;
  }
}

struct Action {
  const char* name;
  const char* keys;
  std::vector<std::string> args;
};

const std::vector<Action> actions = {
    {"vote", "\rV11\r\rQQ", {}},
    {"add", "\rAOpen?\rYes\r\rnYQ", {}},
    {"delete", "\rD1YQ", {"-DEL"}},
};

class PackInterleaveTest : public DoorCall {
 protected:
  void SetUp() override {
    DoorCall::SetUp();
    scripted_clock = false;  // the door's waits for the PACK run on real time
    write_drop_file({});
  }
  void write_board() {
    write_booths(board_booths());
    write_bytes(voter_file(), board_voters());
  }

  // Starts tallymaint-seamed `mode` `step` PACK on the scratch board and
  // waits until it stopped, died or ended. Returns its pid (stopped) or -1,
  // with `ended_normally` set when the run went through its last step.
  pid_t start_pack(const char* mode, int step, bool& ended_normally, int& exit_code) {
    ended_normally = false;
    const pid_t child = fork();
    if (child == 0) {
      setenv("TALLY", dir.path().c_str(), 1);
      const std::string program = built_program("tallymaint-seamed");
      const std::string step_text = std::to_string(step);
      freopen("/dev/null", "w", stderr);
      execl(program.c_str(), program.c_str(), mode, step_text.c_str(), "PACK", nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    if (WIFSTOPPED(status)) return child;
    ended_normally = WIFEXITED(status);
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return -1;
  }

  int pack_now() {
    bool ended = false;
    int code = -1;
    start_pack("count", 0, ended, code);
    return ended ? code : -1;
  }
};

TEST_F(PackInterleaveTest, ADoorMeetingAPackStoppedAfterAnyStepWaitsAndLosesNothing) {
  int steps = 0;
  for (const Action& action : actions) {
    for (int step = 1;; ++step) {
      write_board();
      const std::string old_booths = read_bytes(booth_file());
      bool ended = false;
      int code = -1;
      const pid_t pack = start_pack("stop", step, ended, code);
      if (pack < 0) {
        ASSERT_TRUE(ended) << step;
        ASSERT_EQ(code, 0);
        break;
      }
      steps = std::max(steps, step);
      const std::string when = std::string(action.name) + " at PACK step " + std::to_string(step);
      // Stopped here, the PACK holds the booth file, and its name shows
      // whole booth files only: the old one or the packed one.
      DosFile probe;
      EXPECT_EQ(dos_open(booth_file(), "rb", probe), DosStatus::access_denied) << when;
      dos_close(probe);
      const std::string seen = read_bytes(booth_file());
      EXPECT_TRUE(seen == old_booths || seen.size() == 3 * BoothRecordSize) << when;

      seamed_child = pack;
      dos_set_open_seam(wake_pack);
      std::vector<std::string> args = {"-D" + dir.path(), "-S" + dir.path()};
      args.insert(args.end(), action.args.begin(), action.args.end());
      const CallResult call = play_args(action.keys, args, "");
      dos_set_open_seam(nullptr);
      if (seamed_child > 0) kill(seamed_child, SIGCONT);
      int status = 0;
      waitpid(pack, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;
      EXPECT_EQ(call.errorlevel, 0) << when;
      EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;

      const std::vector<std::string> mine = expect_consistent(dir, when);
      const std::string booths = read_bytes(booth_file());
      if (std::string(action.name) == "vote") {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << when;
      } else if (std::string(action.name) == "add") {
        ASSERT_EQ(booths.size(), 4 * BoothRecordSize) << when;
        EXPECT_EQ(field_text(booth_at(booths, 3).question), "Open?") << when;
      } else {
        EXPECT_EQ(booth_at(booths, 0).deleted, 1) << when;
        EXPECT_EQ(field_text(booth_at(booths, 0).question), "Alpha?") << when;
      }
      EXPECT_EQ(pack_now(), 0) << when;
      expect_consistent(dir, when + ", packed again");
      EXPECT_FALSE(file_exists(dir.file("TALLYBOX.TMP")) || file_exists(dir.file("TALLYBOX.UTM")))
          << when;
    }
  }
  // The lock, the new files, the records, the flushes, the commit, the
  // voter file: a seam that stopped reporting would pass with nothing tested.
  EXPECT_GE(steps, 10);
}

TEST_F(PackInterleaveTest, ADoorAfterAPackKilledAtAnyStepLosesNothingAndTheNextPackFinishes) {
  for (const Action& action : actions) {
    for (int step = 1;; ++step) {
      write_board();
      bool ended = false;
      int code = -1;
      start_pack("kill", step, ended, code);
      if (ended) {
        ASSERT_EQ(code, 0);
        break;
      }
      const std::string when = std::string(action.name) + " after PACK killed at step " +
                               std::to_string(step);
      expect_consistent(dir, when + ", as the kill left it");
      std::vector<std::string> args = {"-D" + dir.path(), "-S" + dir.path()};
      args.insert(args.end(), action.args.begin(), action.args.end());
      const CallResult call = play_args(action.keys, args, "");
      EXPECT_EQ(call.errorlevel, 0) << when;
      EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
      const std::vector<std::string> mine = expect_consistent(dir, when);
      if (std::string(action.name) == "vote") {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << when;
      }
      EXPECT_EQ(pack_now(), 0) << when;
      const std::vector<std::string> after = expect_consistent(dir, when + ", packed again");
      if (std::string(action.name) == "vote") {
        EXPECT_EQ(after, std::vector<std::string>{"Alpha?"}) << when;
      }
      const std::string booths = read_bytes(booth_file());
      EXPECT_EQ(booths.size() / BoothRecordSize,
                std::string(action.name) == "add" ? 4u : std::string(action.name) == "delete" ? 2u : 3u)
          << when;
      EXPECT_FALSE(file_exists(dir.file("TALLYBOX.TMP")) || file_exists(dir.file("TALLYBOX.UTM")))
          << when;
    }
  }
}

// A PACK between the list and the vote moves another question to the
// position the caller picked, one she has voted on: the door must not count
// her there, and lists the questions again.
struct PackAtTheVote {
  static inline int opens = 0;
  static inline bool packed = false;
  // The second open of the booth file is the vote's: a PACK gets there
  // first, between the door's open and its lock.
  static void on_open(const std::string& path) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".QST") != 0) return;
    if (++opens != 2) return;
    const pid_t child = fork();
    if (child == 0) {
      const std::string program = built_program("tallymaint-seamed");
      freopen("/dev/null", "w", stderr);
      execl(program.c_str(), program.c_str(), "count", "0", "PACK", nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    packed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(PackInterleaveTest, APackBetweenTheListAndTheVoteNeverCountsTheWrongQuestion) {
  BoothRecord gone = make_booth("Gone?", {"Yes", "No"});
  gone.deleted = 1;
  const BoothRecord first = make_booth("First?", {"Yes", "No"});
  const BoothRecord second = make_booth("Second?", {"Yes", "No"}, {1, 0});
  write_booths({gone, first, second});
  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {2})));
  // The chooser lists "First?" as 1 (position 1); after the PACK position 1
  // holds "Second?", on which she has voted.
  setenv("TALLY", dir.path().c_str(), 1);
  dos_set_open_seam(PackAtTheVote::on_open);
  const CallResult call = play("\rV11\rQQ");
  dos_set_open_seam(nullptr);
  unsetenv("TALLY");
  ASSERT_TRUE(PackAtTheVote::packed) << "opens seen: " << PackAtTheVote::opens;
  EXPECT_EQ(call.errorlevel, 0);
  EXPECT_EQ(read_bytes(booth_file()), booth_file_bytes({first, second}));
  EXPECT_EQ(read_bytes(voter_file()), voter_bytes(make_voter("Ann Caller", {1})));
  // The list came back in place of the vote, still offering First?.
  const std::string screen = without_controls(call.sent);
  EXPECT_EQ(count_of(screen, "1. First?"), 2) << screen;
  EXPECT_EQ(screen.find("Unable to"), std::string::npos) << screen;
}

}  // namespace
