// The door against a RESTORE stopped after each of its steps: a caller who
// votes there waits for the RESTORE, then votes on the restored board, and
// no vote is lost or counted twice. A RESTORE killed after any step leaves a
// board the door uses as it is, and the next RESTORE finishes the job.
// (The board and its invariant: interleave_board.h.)
#include <filesystem>

#include "platform/dos_file_seam.h"
#include "tests/integration/interleave_board.h"

namespace {

using namespace interleave;

const char* const vote_keys = "\rV11\r\rQQ";  // Ann votes on the first question listed

class RestoreInterleaveTest : public DoorCall {
 protected:
  std::string kept_booths;
  std::string kept_voters;

  void SetUp() override {
    DoorCall::SetUp();
    scripted_clock = false;  // the door's waits for the RESTORE run on real time
    write_drop_file({});
  }
  // The board, kept as the newest backup by a RESET that then cleared it.
  void write_reset_board() {
    write_booths(board_booths());
    write_bytes(voter_file(), board_voters());
    kept_booths = read_bytes(booth_file());
    kept_voters = read_bytes(voter_file());
    ASSERT_EQ(run_now("RESET"), 0);
    ASSERT_TRUE(file_exists(dir.file("TALLYBOX.B01")));
    ASSERT_NE(read_bytes(booth_file()), kept_booths);
  }
  int run_now(const char* command, const char* argument = nullptr) {
    bool ended = false;
    int code = -1;
    start_seamed(dir.path(), "count", 0, command, ended, code, argument);
    return ended ? code : -1;
  }
  std::string backup(int n) const { return dir.file("TALLYBOX.B0" + std::to_string(n)); }
  // The number of the backup that holds the kept board, or 0.
  int number_holding_kept() const {
    for (int n = 1; n <= 3; ++n) {
      if (file_exists(backup(n) + "/BOOTHS.QST") &&
          read_bytes(backup(n) + "/BOOTHS.QST") == kept_booths) {
        return n;
      }
    }
    return 0;
  }
  void remove_backups() const {
    for (int n = 1; n <= 3; ++n) std::filesystem::remove_all(backup(n));
  }
  CallResult vote() { return play_args(vote_keys, {"-D" + dir.path(), "-S" + dir.path()}, ""); }
  void expect_restored_with_the_vote(const std::string& when) {
    EXPECT_EQ(expect_consistent(dir, when), std::vector<std::string>{"Alpha?"}) << when;
    const std::string booths = read_bytes(booth_file());
    ASSERT_EQ(booths.size(), kept_booths.size()) << when;
    // Alpha? has Ann's vote; every other record is the kept one.
    for (int p = 1; p < question_count; ++p) {
      EXPECT_EQ(booths.substr(p * BoothRecordSize, BoothRecordSize),
                kept_booths.substr(p * BoothRecordSize, BoothRecordSize))
          << when << ", record " << p;
    }
    EXPECT_EQ(booth_at(booths, 0).total_votes, booth_at(kept_booths, 0).total_votes + 1) << when;
    EXPECT_FALSE(file_exists(dir.file("TALLYBOX.QNW")) || file_exists(dir.file("TALLYBOX.UTM")))
        << when;
  }
};

TEST_F(RestoreInterleaveTest, ADoorMeetingARestoreStoppedAfterAnyStepWaitsAndLosesNothing) {
  int steps = 0;
  for (int step = 1;; ++step) {
    write_reset_board();
    const std::string reset_booths = read_bytes(booth_file());
    bool ended = false;
    int code = -1;
    const pid_t restore = start_seamed(dir.path(), "stop", step, "RESTORE", ended, code);
    if (restore < 0) {
      ASSERT_TRUE(ended) << step;
      ASSERT_EQ(code, 0);
      break;
    }
    steps = step;
    const std::string when = "vote at RESTORE step " + std::to_string(step);
    // Stopped here, the RESTORE holds the booth file, and its name shows
    // whole booth files only: the reset one or the restored one.
    DosFile probe;
    EXPECT_EQ(dos_open(booth_file(), "rb", probe), DosStatus::access_denied) << when;
    dos_close(probe);
    const std::string seen = read_bytes(booth_file());
    EXPECT_TRUE(seen == reset_booths || seen == kept_booths) << when;

    seamed_child = restore;
    dos_set_open_seam(wake_pack);
    const CallResult call = vote();
    dos_set_open_seam(nullptr);
    if (seamed_child > 0) kill(seamed_child, SIGCONT);
    int status = 0;
    waitpid(restore, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;
    EXPECT_EQ(call.errorlevel, 0) << when;
    EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
    expect_restored_with_the_vote(when);
    // The reset board it replaced is the newest backup, untouched by the
    // vote that waited for the lock across the commit.
    EXPECT_EQ(read_bytes(backup(1) + "/BOOTHS.QST"), reset_booths) << when;
    remove_backups();
  }
  // The lock, the two new files and their bytes, the flushes, the commit,
  // the voter file: a seam that stopped reporting would pass untested.
  EXPECT_GE(steps, 8);
}

TEST_F(RestoreInterleaveTest, ADoorAfterARestoreKilledAtAnyStepLosesNothingAndTheNextFinishes) {
  for (int step = 1;; ++step) {
    write_reset_board();
    bool ended = false;
    int code = -1;
    start_seamed(dir.path(), "kill", step, "RESTORE", ended, code);
    if (ended) {
      ASSERT_EQ(code, 0);
      break;
    }
    const std::string when = "vote after RESTORE killed at step " + std::to_string(step);
    expect_consistent(dir, when + ", as the kill left it");
    const CallResult call = vote();
    EXPECT_EQ(call.errorlevel, 0) << when;
    EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
    EXPECT_EQ(expect_consistent(dir, when), std::vector<std::string>{"Alpha?"}) << when;
    // The next RESTORE of the backup that holds the kept board settles what
    // is left and puts that board back whole: Ann's vote went to the board
    // the kill left, which a sysop who runs RESTORE again means to replace.
    const int kept_number = number_holding_kept();
    ASSERT_NE(kept_number, 0) << when;
    const std::string number = std::to_string(kept_number);
    EXPECT_EQ(run_now("RESTORE", number.c_str()), 0) << when;
    EXPECT_EQ(read_bytes(booth_file()), kept_booths) << when;
    EXPECT_EQ(read_bytes(voter_file()), kept_voters) << when;
    EXPECT_FALSE(file_exists(dir.file("TALLYBOX.QNW")) || file_exists(dir.file("TALLYBOX.UTM")))
        << when;
    EXPECT_FALSE(file_exists(dir.file("TALLYBOX.BTM")) || file_exists(dir.file("TALLYBOX.BDL")))
        << when;
    remove_backups();
  }
}

}  // namespace
