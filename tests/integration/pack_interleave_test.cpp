// The door against a PACK stopped after each of its steps, and against a
// PACK killed after each of its steps: whatever the door does there (vote,
// add, delete), no vote is lost or counted twice, no mark lands on another
// question, and the next PACK leaves a whole board.
// (The board and its invariant: interleave_board.h.)
#include <filesystem>

#include "platform/dos_file_seam.h"
#include "tests/integration/interleave_board.h"

namespace {

using namespace interleave;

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
    return start_seamed(dir.path(), mode, step, "PACK", ended_normally, exit_code);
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
      // The pair it replaced is the newest backup, untouched by the door
      // that waited for the lock across the commit.
      EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/BOOTHS.QST")), old_booths) << when;
      EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/VOTERS.USR")), board_voters()) << when;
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
      EXPECT_FALSE(file_exists(dir.file("TALLYBOX.QNW")) || file_exists(dir.file("TALLYBOX.UTM")))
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
      const std::string when =
          std::string(action.name) + " after PACK killed at step " + std::to_string(step);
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
      EXPECT_EQ(booths.size() / BoothRecordSize, std::string(action.name) == "add"      ? 4u
                                                 : std::string(action.name) == "delete" ? 2u
                                                                                        : 3u)
          << when;
      EXPECT_FALSE(file_exists(dir.file("TALLYBOX.QNW")) || file_exists(dir.file("TALLYBOX.UTM")))
          << when;
    }
  }
}

// A whole PACK of the board in $TALLY, run to its end; true when it did.
bool pack_whole_now() {
  const pid_t child = fork();
  if (child == 0) {
    const std::string program = built_program("tallymaint-seamed");
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "count", "0", "PACK", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A whole PACK between the door's open of the booth file and its lock, at
// every such open of a call: the door locks the old file after the commit,
// when it is the newest backup. It must open the new one and never write to
// the backup.
struct PackAtAnOpen {
  static inline int opens = 0;
  static inline int at = 0;
  static inline bool packed = false;
  static inline std::string booths, voters;  // the pair the PACK replaced
  static void on_open(const std::string& path) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".QST") != 0) return;
    if (++opens != at) return;
    booths = read_bytes(path);
    voters = read_bytes(path.substr(0, path.size() - 4) + ".USR");
    packed = pack_whole_now();
  }
};

TEST_F(PackInterleaveTest, ADoorLockingTheOldBoothFileAfterTheCommitNeverWritesIntoTheBackup) {
  int packs = 0;
  setenv("TALLY", dir.path().c_str(), 1);
  for (const Action& action : actions) {
    for (int at = 1;; ++at) {
      write_board();
      std::filesystem::remove_all(dir.file("TALLYBOX.B01"));
      PackAtAnOpen::opens = 0;
      PackAtAnOpen::at = at;
      PackAtAnOpen::packed = false;
      dos_set_open_seam(PackAtAnOpen::on_open);
      std::vector<std::string> args = {"-D" + dir.path(), "-S" + dir.path()};
      args.insert(args.end(), action.args.begin(), action.args.end());
      const CallResult call = play_args(action.keys, args, "");
      dos_set_open_seam(nullptr);
      if (!PackAtAnOpen::packed) {
        ASSERT_LT(PackAtAnOpen::opens, at) << action.name << ": the PACK at open " << at;
        break;
      }
      ++packs;
      const std::string when = std::string(action.name) + ", PACK at open " + std::to_string(at);
      EXPECT_EQ(call.errorlevel, 0) << when;
      EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
      const std::vector<std::string> mine = expect_consistent(dir, when);
      if (std::string(action.name) == "vote") {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << when;
      }
      EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/BOOTHS.QST")), PackAtAnOpen::booths) << when;
      EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/VOTERS.USR")), PackAtAnOpen::voters) << when;
    }
  }
  unsetenv("TALLY");
  EXPECT_GE(packs, 6);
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
    packed = pack_whole_now();
  }
};

TEST_F(PackInterleaveTest, APackBetweenTheListAndTheVoteNeverCountsTheWrongQuestion) {
  BoothRecord gone = make_booth("Gone?", {"Yes", "No"});
  gone.deleted = 1;
  const BoothRecord first = make_booth("First?", {"Yes", "No"});
  const BoothRecord second = make_booth("Second?", {"Yes", "No"}, {1, 0});
  write_booths({gone, first, second});
  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {2})));
  const std::string old_booths = read_bytes(booth_file());
  const std::string old_voters = read_bytes(voter_file());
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
  // The door opened the old booth file before the commit and locked it after:
  // that file is the backup now, and the door never wrote to it.
  EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/BOOTHS.QST")), old_booths);
  EXPECT_EQ(read_bytes(dir.file("TALLYBOX.B01/VOTERS.USR")), old_voters);
  // The list came back in place of the vote, still offering First?.
  const std::string screen = without_controls(call.sent);
  EXPECT_EQ(count_of(screen, "1. First?"), 2) << screen;
  EXPECT_EQ(screen.find("Unable to"), std::string::npos) << screen;
}

}  // namespace
