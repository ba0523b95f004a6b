// The door's vote stopped at each of its steps while a sysop's RESET,
// RESTORE or PACK acts there, and the door killed at each of them: a count
// is stored only with its mark, and the vote after a RESET or RESTORE in the
// middle of the call is counted once, with its mark.
// (The board and its invariant: interleave_board.h.)
#include "door/testing/interleave_board.h"
#include <fcntl.h>

#include <cstdio>

#include "common/step_seam.h"

namespace {

using namespace interleave;

const char* const vote_keys = "\rV11\r\rQQ";  // Ann votes on the first question listed
constexpr int vote_steps = 5;

struct Tool {
  const char* name;
  const char* command;
  bool board_in_backup;     // the board is the newest backup, and reset
  bool backup_has_voters;   // that backup keeps a voter file
  bool vote_survives_late;  // the vote outlives the tool run after it
};

const Tool tools[] = {
    {"RESET", "RESET", false, true, false},
    {"RESTORE", "RESTORE", true, true, false},
    {"RESTORE of a board without voters", "RESTORE", true, false, false},
    {"PACK", "PACK", false, true, true},
};

pid_t start_tool(const std::string& data_dir, const char* command) {
  const pid_t child = fork();
  if (child == 0) {
    setenv("TALLY", data_dir.c_str(), 1);
    const std::string program = built_program("tallymaint-seamed");
    freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "count", "0", command, nullptr);
    _exit(127);
  }
  return child;
}

int wait_tool(pid_t tool) {
  int status = 0;
  waitpid(tool, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Where the seam acts: the step, the tool, and what it did.
struct SeamPlan {
  static inline int step = 0;
  static inline std::string data_dir;
  static inline const char* command = nullptr;
  static inline pid_t tool = -1;
  static inline int tool_exit = -1;
  static inline bool kill_here = false;
  static void at(int step_now) {
    if (kill_here && step_now == step) raise(SIGKILL);
    // Killed later, the door first meets a RESET before the vote: the
    // voter file is made again on the way.
    if (kill_here && step_now == 1) command = "RESET";
    if (step_now != (kill_here ? 1 : step)) return;
    tool = start_tool(data_dir, command);
    // Nothing is held before the vote: the tool runs to its end there.
    // Later the door holds the booth file, and the tool waits for it.
    if (step_now == 1) {
      tool_exit = wait_tool(tool);
      tool = -1;
    }
  }
};

class VoteInterleaveTest : public DoorCall {
 protected:
  void SetUp() override {
    DoorCall::SetUp();
    scripted_clock = false;  // the tools' waits for the door run on real time
    write_drop_file({});
  }
  void TearDown() override { vote_set_step_seam(nullptr); }

  void write_board(const Tool& tool) {
    for (const char* backup : {"TALLYBOX.B01", "TALLYBOX.B02", "TALLYBOX.B03"}) {
      ::unlink(dir.file(backup).c_str());
    }
    std::vector<BoothRecord> booths = board_booths();
    if (!tool.backup_has_voters) {
      for (BoothRecord& record : booths) record.votes[0] = record.total_votes = 0;
    }
    write_booths(booths);
    if (!tool.board_in_backup) {
      write_bytes(voter_file(), board_voters());
      return;
    }
    if (tool.backup_has_voters) {
      write_bytes(voter_file(), board_voters());
    } else {
      ::unlink(voter_file().c_str());
    }
    ASSERT_EQ(wait_tool(start_tool(dir.path(), "RESET")), 0);
    // The caller is in the voter file of the reset board (logon made it).
    write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller")));
  }
  CallResult vote() { return play_args(vote_keys, {"-D" + dir.path(), "-S" + dir.path()}, ""); }
};

TEST_F(VoteInterleaveTest, AToolActingAtAnyStepOfAVoteLeavesEveryCountWithItsMarks) {
  for (const Tool& tool : tools) {
    for (int step = 1; step <= vote_steps; ++step) {
      const std::string when = std::string(tool.name) + " at vote step " + std::to_string(step);
      write_board(tool);
      SeamPlan::step = step;
      SeamPlan::data_dir = dir.path();
      SeamPlan::command = tool.command;
      SeamPlan::kill_here = false;
      SeamPlan::tool = -1;
      SeamPlan::tool_exit = -1;
      vote_set_step_seam(SeamPlan::at);
      const CallResult call = vote();
      vote_set_step_seam(nullptr);
      if (SeamPlan::tool > 0) SeamPlan::tool_exit = wait_tool(SeamPlan::tool);
      EXPECT_EQ(SeamPlan::tool_exit, 0) << when;
      EXPECT_EQ(call.errorlevel, 0) << when;
      EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
      const std::vector<std::string> mine = expect_consistent(dir, when);
      // Before the vote the tool's board takes the vote; after it, only a
      // PACK keeps it (RESET clears it, RESTORE puts the older board back).
      if (step == 1 || tool.vote_survives_late) {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << when;
        const bool cleared = std::string(tool.command) == "RESET" || !tool.backup_has_voters;
        EXPECT_EQ(booth_at(read_bytes(booth_file()), 0).total_votes, cleared ? 1 : 11) << when;
      }
      EXPECT_NE(read_bytes(log_file()).find("User has voted on 1 question(s)"), std::string::npos)
          << when;
    }
  }
}

// Killed at any step but between its two writes, the door leaves the count
// and the mark together or neither. (Between the two writes of one hold a
// kill leaves the count alone; CHECK reports it.)
TEST_F(VoteInterleaveTest, ADoorKilledAtAStepOfAVoteLeavesCountAndMarkTogetherOrNeither) {
  const Tool& reset = tools[0];
  for (int step : {1, 2, 3, 5}) {
    const std::string when = "door killed at vote step " + std::to_string(step);
    write_board(reset);
    const pid_t door = fork();
    if (door == 0) {
      SeamPlan::data_dir = dir.path();
      SeamPlan::step = step;
      SeamPlan::kill_here = true;
      vote_set_step_seam(SeamPlan::at);
      vote();
      _exit(0);
    }
    int status = 0;
    waitpid(door, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << when;
    const std::vector<std::string> mine = expect_consistent(dir, when);
    EXPECT_EQ(mine, step == 5 ? std::vector<std::string>{"Alpha?"} : std::vector<std::string>{})
        << when;
    // The next call votes once, with its mark, whatever the kill left.
    const CallResult call = vote();
    EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
    expect_consistent(dir, when + ", then a whole call");
  }
}

}  // namespace

// The disk refuses the mark (the voter file's writes end on a full device
// from step 3 on): the count is taken back, the caller is told, the log
// gives the reason and counts no vote.
struct FullVoterFile {
  static void at(int step) {
    if (step != 3) return;
    const int full = ::open("/dev/full", O_WRONLY);
    for (int fd = 3; fd < 1024; ++fd) {
      char link[64];
      char target[4096];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      const ssize_t n = ::readlink(link, target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::string(target).find("TALLYBOX.USR") != std::string::npos) ::dup2(full, fd);
    }
    ::close(full);
  }
};

TEST_F(VoteInterleaveTest, AMarkTheDiskRefusesTakesItsCountBack) {
  write_board(tools[0]);
  const std::string booths = read_bytes(booth_file());
  vote_set_step_seam(FullVoterFile::at);
  const CallResult call = vote();
  vote_set_step_seam(nullptr);
  EXPECT_NE(call.sent.find("Unable to write to user file."), std::string::npos) << call.sent;
  EXPECT_EQ(read_bytes(booth_file()), booths);
  EXPECT_EQ(expect_consistent(dir, "mark refused"), std::vector<std::string>{});
  const std::string log = read_bytes(log_file());
  EXPECT_NE(log.find("User has voted on 0 question(s)"), std::string::npos) << log;
  EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
}
