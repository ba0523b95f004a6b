// The door's vote stopped at each of its steps while a sysop's RESET,
// RESTORE or PACK acts there, and the door killed at each of them: a count
// is stored only with its mark, and the vote after a RESET or RESTORE in the
// middle of the call is counted once, with its mark.
// (The board and its invariant: interleave_board.h.)
#include <fcntl.h>

#include <cstdio>
#include <functional>

#include "common/booth_open.h"
#include "common/step_seam.h"
#include "common/vote_intent.h"
#include "tests/integration/interleave_board.h"

namespace {

using namespace interleave;

const char* const vote_keys = "\rV11\r\rQQ";  // Ann votes on the first question listed
// Killed at these, the door leaves its intent beside the pair.
bool intent_pending_at(VoteStep step) {
  return step == VoteStep::intent_written || step == VoteStep::counted || step == VoteStep::marked;
}

const char* step_name(VoteStep step) {
  switch (step) {
    case VoteStep::nothing_held:
      return "nothing held";
    case VoteStep::question_read:
      return "question read";
    case VoteStep::caller_found:
      return "caller found";
    case VoteStep::intent_written:
      return "intent written";
    case VoteStep::counted:
      return "counted";
    case VoteStep::marked:
      return "marked";
    case VoteStep::done:
      return "done";
  }
  return "?";
}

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
  static inline VoteStep step = VoteStep::nothing_held;
  static inline std::string data_dir;
  static inline const char* command = nullptr;
  static inline pid_t tool = -1;
  static inline int tool_exit = -1;
  static inline bool kill_here = false;
  static void at(int reached) {
    const auto step_now = static_cast<VoteStep>(reached);
    if (kill_here && step_now == step) raise(SIGKILL);
    // Killed later, the door first meets a RESET before the vote: the
    // voter file is made again on the way.
    if (kill_here && step_now == VoteStep::nothing_held) command = "RESET";
    if (step_now != (kill_here ? VoteStep::nothing_held : step)) return;
    tool = start_tool(data_dir, command);
    // Nothing is held before the vote: the tool runs to its end there.
    // Later the door holds the booth file, and the tool waits for it.
    if (step_now == VoteStep::nothing_held) {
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
    for (const VoteStep step : VoteSteps) {
      const std::string when = std::string(tool.name) + " at vote step " + step_name(step);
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
      if (step == VoteStep::nothing_held || tool.vote_survives_late) {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << when;
        const bool cleared = std::string(tool.command) == "RESET" || !tool.backup_has_voters;
        EXPECT_EQ(booth_at(read_bytes(booth_file()), 0).total_votes, cleared ? 1 : 11) << when;
      }
      EXPECT_NE(read_bytes(log_file()).find("User has voted on 1 question(s)"), std::string::npos)
          << when;
    }
  }
}

// Kills the door at vote step `step` (after a RESET before the vote when
// later).
void kill_door_at(const ScratchDir& dir, VoteStep step, const std::function<CallResult()>& vote) {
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
  ASSERT_TRUE(WIFSIGNALED(status)) << "door killed at vote step " << step_name(step);
}

// The record itself is kept between votes: what counts is whether it says
// a vote is pending (or is something else the next open must move aside).
bool intent_there(const ScratchDir& dir) {
  return vote_record_state(dir.file("TALLYBOX.VTJ")) != VoteRecordState::none;
}

// What the next program to open the pair does first.
BoothOpened open_the_pair(const ScratchDir& dir) {
  DosFile file;
  const BoothOpened opened =
      open_booth_file(board_files(dir.file("TALLYBOX.QST"), dir.file("TALLYBOX.USR")),
                      BoothUse::read, tool_open_wait(), file);
  dos_close(file);
  return opened;
}

// Killed at any step, the door leaves the count and the mark together, or
// neither, or its intent, from which the next program to open the pair
// makes them whole: a vote that had reached its intent is counted once,
// with its mark.
TEST_F(VoteInterleaveTest, ADoorKilledAtAnyStepOfAVoteLeavesCountAndMarkTogetherOrNeither) {
  const Tool& reset = tools[0];
  for (const VoteStep step : VoteSteps) {
    const std::string when = std::string("door killed at vote step ") + step_name(step);
    write_board(reset);
    kill_door_at(dir, step, [this] { return vote(); });
    const bool left_intent = intent_pending_at(step);
    EXPECT_EQ(intent_there(dir), left_intent) << when;
    const std::vector<LeftoverLine> told =
        describe_leftovers(board_files(booth_file(), voter_file()));
    EXPECT_EQ(told.size(), left_intent ? 1u : 0u) << when;
    if (left_intent && !told.empty()) {
      EXPECT_NE(told[0].what.find("the next program finishes it"), std::string::npos)
          << when << ": " << told[0].what;
    }
    const BoothOpened opened = open_the_pair(dir);
    EXPECT_TRUE(opened.ok()) << when << ": " << opened.refusal;
    EXPECT_EQ(opened.settled.size(), left_intent ? 1u : 0u) << when;
    EXPECT_FALSE(intent_there(dir)) << when;
    const std::vector<std::string> mine = expect_consistent(dir, when);
    EXPECT_EQ(mine, step >= VoteStep::intent_written ? std::vector<std::string>{"Alpha?"}
                                                     : std::vector<std::string>{})
        << when;
    // Finishing it again changes nothing.
    const std::string booths = read_bytes(booth_file());
    const std::string voters = read_bytes(voter_file());
    EXPECT_TRUE(open_the_pair(dir).settled.empty()) << when;
    EXPECT_EQ(read_bytes(booth_file()), booths) << when;
    EXPECT_EQ(read_bytes(voter_file()), voters) << when;
    // The next call votes once, with its mark.
    const CallResult call = vote();
    EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << when << call.sent;
    expect_consistent(dir, when + ", then a whole call");
  }
}

// A PACK, RESET or RESTORE started on a board where a killed door left its
// intent finishes the vote before it reads anything: stopped after any of
// its steps the board it shows is whole, and killed there it leaves a board
// that is whole once opened.
TEST_F(VoteInterleaveTest, AToolMeetingAVoteLeftHalfDoneFinishesItBeforeItReads) {
  for (const Tool& tool : tools) {
    for (const VoteStep left_at : VoteSteps) {
      if (!intent_pending_at(left_at)) continue;
      const std::string board =
          std::string(tool.name) + " after a door killed at vote step " + step_name(left_at);
      // How many steps the tool takes on this board.
      write_board(tool);
      kill_door_at(dir, left_at, [this] { return vote(); });
      ASSERT_TRUE(intent_there(dir)) << board;
      bool ended = false;
      int exit_code = -1;
      ASSERT_EQ(start_seamed(dir.path(), "count", 0, tool.command, ended, exit_code), -1);
      ASSERT_TRUE(ended && exit_code == 0) << board << " exit " << exit_code;
      EXPECT_FALSE(intent_there(dir)) << board;
      const std::vector<std::string> mine = expect_consistent(dir, board);
      if (tool.vote_survives_late) {
        EXPECT_EQ(mine, std::vector<std::string>{"Alpha?"}) << board;
      }
      for (const char* mode : {"stop", "kill"}) {
        for (int step = 1;; ++step) {
          const std::string when = board + ", " + mode + " after its step " + std::to_string(step);
          write_board(tool);
          kill_door_at(dir, left_at, [this] { return vote(); });
          const pid_t stopped =
              start_seamed(dir.path(), mode, step, tool.command, ended, exit_code);
          if (stopped < 0 && ended) break;  // it ran to its end: past its last step
          EXPECT_FALSE(intent_there(dir)) << when;
          if (stopped > 0) {
            expect_consistent(dir, when + ", stopped");
            kill(stopped, SIGCONT);
            EXPECT_EQ(wait_tool(stopped), 0) << when;
          } else {
            EXPECT_TRUE(open_the_pair(dir).ok()) << when;
          }
          expect_consistent(dir, when);
          if (step > 40) break;
        }
      }
    }
  }
}

}  // namespace

// The disk refuses the mark (the voter file's writes end on a full device
// once the caller is found): the count is taken back, the caller is told, the log
// gives the reason and counts no vote.
struct FullVoterFile {
  static void at(int step) {
    if (static_cast<VoteStep>(step) != VoteStep::caller_found) return;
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

// The intent cannot be made (something took its name after the booth file
// was settled): nothing is counted, the caller is told, the log says why,
// and the next program moves the stranger aside.
struct IntentNameTaken {
  static inline std::string name;
  static inline std::string other;  // set: a second name of this file
  static void at(int step) {
    if (static_cast<VoteStep>(step) != VoteStep::caller_found) return;
    if (other.empty()) {
      write_bytes(name, "not ours");
    } else {
      ::link(other.c_str(), name.c_str());
    }
  }
};

TEST_F(VoteInterleaveTest, AVoteWhoseIntentCannotBeWrittenCountsNothing) {
  for (const bool second_name : {false, true}) {
    SCOPED_TRACE(second_name ? "a second name" : "a stranger's file");
    write_board(tools[0]);
    const std::string booths = read_bytes(booth_file());
    const std::string voters = read_bytes(voter_file());
    IntentNameTaken::name = dir.file("TALLYBOX.VTJ");
    ::unlink(IntentNameTaken::name.c_str());
    IntentNameTaken::other = second_name ? dir.file("ELSEWHER.DAT") : "";
    const std::string elsewhere(VoteIntentSize, 'x');
    if (second_name) write_bytes(IntentNameTaken::other, elsewhere);
    ::unlink(log_file().c_str());
    vote_set_step_seam(IntentNameTaken::at);
    const CallResult call = vote();
    vote_set_step_seam(nullptr);
    EXPECT_NE(call.sent.find("Unable to write question to file."), std::string::npos) << call.sent;
    EXPECT_EQ(read_bytes(booth_file()), booths);
    EXPECT_EQ(read_bytes(voter_file()), voters);
    const std::string log = read_bytes(log_file());
    EXPECT_NE(log.find("TALLYBOX.VTJ"), std::string::npos) << log;
    EXPECT_NE(log.find("User has voted on 0 question(s)"), std::string::npos) << log;
    // Nothing was written through the second name.
    if (second_name) {
      EXPECT_EQ(read_bytes(IntentNameTaken::other), elsewhere);
    }
    const BoothOpened opened = open_the_pair(dir);
    ASSERT_EQ(opened.settled.size(), 1u);
    EXPECT_NE(opened.settled[0].find("moved aside"), std::string::npos) << opened.settled[0];
    EXPECT_EQ(read_bytes(dir.file("TALLYBOX.K01")), second_name ? elsewhere : "not ours");
    EXPECT_EQ(read_bytes(booth_file()), booths);
    ::unlink(dir.file("TALLYBOX.K01").c_str());
  }
}

// Votes keep one record and write it over: made once, of its fixed size and
// the usual mode, marked done after each vote, never made again.
TEST_F(VoteInterleaveTest, VotesKeepOneRecordAndWriteItOverInPlace) {
  write_board(tools[0]);
  const std::string name = dir.file("TALLYBOX.VTJ");
  ::unlink(name.c_str());
  ASSERT_NE(vote().sent.find("Alpha?"), std::string::npos);
  struct stat first {};
  ASSERT_EQ(::lstat(name.c_str(), &first), 0);
  EXPECT_TRUE(S_ISREG(first.st_mode));
  EXPECT_EQ(first.st_size, static_cast<off_t>(VoteIntentSize));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(first.st_mode & 0777, 0660u & ~mask);
  EXPECT_EQ(vote_record_state(name), VoteRecordState::none);
  write_board(tools[0]);
  vote();
  struct stat again {};
  ASSERT_EQ(::lstat(name.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino);
  EXPECT_EQ(again.st_size, first.st_size);
  EXPECT_EQ(vote_record_state(name), VoteRecordState::none);
  EXPECT_EQ(expect_consistent(dir, "two votes"), std::vector<std::string>{"Alpha?"});
}
