// PACK stopped dead after each of its steps, as a kill stops it: the files
// left must hold the old pair or the new pair, and the next PACK must end
// with the booths packed and every caller's marks moved exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "common/step_seam.h"
#include "maint/pack.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

const std::vector<int> deleted = {1, 4, 6};
constexpr int booth_count = 8;
// More than one block of voter records, and a partial record at the end.
constexpr int many_voters = 1100;
const std::string voter_tail = "partial";

std::string packed_booths() {
  std::string file;
  for (int n = 0; n < booth_count; ++n) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == n;
    if (!gone) file += booth_bytes(n, false);
  }
  return file;
}

std::string moved_voters(int voter_count) {
  std::string file;
  for (int i = 0; i < voter_count; ++i) {
    std::string record = voter_bytes(i);
    std::string marks;
    for (int k = 0; k < MaxBoothRecords; ++k) {
      bool gone = false;
      for (int d : deleted) gone = gone || d == k;
      if (!gone) marks.push_back(static_cast<char>(mark_of(i, k)));
    }
    marks.resize(MaxBoothRecords, '\0');
    file += record.replace(VoterNameFieldSize, MaxBoothRecords, marks);
  }
  return file + voter_tail;
}

// A kill loses nothing that was written, so these runs need no disk: on a
// memory file system, where there is one, the hundreds of runs do not wait
// for flushes.
struct InMemory {
  std::string saved;
  bool had = false;
  InMemory() {
    const char* tmpdir = std::getenv("TMPDIR");
    had = tmpdir != nullptr;
    if (had) saved = tmpdir;
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  }
  ~InMemory() { had ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR"); }
};

struct CrashFiles {
  InMemory in_memory;
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
  const int voter_count;
  const std::string old_booths = booth_file_bytes(booth_count, deleted);
  const std::string old_voters = voter_file_bytes(voter_count) + voter_tail;
  const std::string new_booths = packed_booths();
  const std::string new_voters = moved_voters(voter_count);

  explicit CrashFiles(int voters = many_voters) : voter_count(voters) {
    dir.write("VOTE.QST", old_booths);
    dir.write("VOTE.USR", old_voters);
  }
  std::string read(const char* name) const {
    return dos_file_exists(dir / name) ? dir.read(name) : std::string("(none)");
  }
};

int stop_at_step = 0;

void stop_dead(int step) {
  if (step == stop_at_step) raise(SIGKILL);
}

// Runs PACK in a child process that is killed right after step `step`.
// False when that PACK ended before it got there.
bool pack_killed_after(const BoardFiles& names, int step) {
  pid_t child = fork();
  if (child == 0) {
    stop_at_step = step;
    maint_set_step_seam(stop_dead);
    ToolConsole console = console_capture();
    pack_database(console, names);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// What a kill may leave, as the next program to hold the booth file sees the
// pair: the old booths with the old marks, or the packed booths with the
// moved marks (in place, or in the .UTM that takes the voter file's place
// once no .QNW is beside it). The booth file's name never shows anything
// else.
void expect_one_pair(const CrashFiles& files, const std::string& when) {
  const bool copy = dos_file_exists(files.names.booth_temp);
  std::string booths = files.read("VOTE.QST");
  std::string voters = files.read("VOTE.USR");
  if (!copy && dos_file_exists(files.names.voter_temp)) voters = files.read("VOTE.UTM");
  bool old_pair = booths == files.old_booths && voters == files.old_voters;
  bool new_pair = booths == files.new_booths && voters == files.new_voters;
  EXPECT_TRUE(old_pair || new_pair)
      << when << ": booths " << booths.size() << " bytes" << (copy ? " beside a copy" : "")
      << ", voters " << voters.size();
}

void expect_packed(const CrashFiles& files, const std::string& when) {
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << when << console.captured;
  EXPECT_TRUE(files.read("VOTE.QST") == files.new_booths) << when;
  EXPECT_TRUE(files.read("VOTE.USR") == files.new_voters) << when;
  EXPECT_FALSE(dos_file_exists(files.names.booth_temp)) << when;
  EXPECT_FALSE(dos_file_exists(files.names.voter_temp)) << when;
}

TEST(PackCrash, KilledAfterAnyStepTheNextPackFinishesTheJob) {
  int steps = 0;
  for (int step = 1;; ++step) {
    CrashFiles files;
    if (!pack_killed_after(files.names, step)) break;
    steps = step;
    std::string when = "killed after step " + std::to_string(step);
    expect_one_pair(files, when);
    expect_packed(files, when);
  }
  // The lock, the new files, the booth records, the voter blocks, the
  // flushes, the commit and the replacement: a seam that stopped reporting
  // would pass with nothing tested.
  EXPECT_GE(steps, 12);
}

// Which way the next PACK goes from what a kill left.
std::string recovery_kind(const CrashFiles& files) {
  std::string kind = dos_file_exists(files.names.booth_temp) ? "copy" : "no copy";
  kind += files.read("VOTE.QST") == files.new_booths ? ", packed booths" : "";
  kind += dos_file_exists(files.names.voter_temp) ? ", .UTM" : "";
  return kind + (files.read("VOTE.USR") == files.new_voters ? ", moved marks" : "");
}

TEST(PackCrash, TheRunThatRecoversCanBeKilledToo) {
  std::set<std::string> kinds_tried;
  for (int first = 1;; ++first) {
    std::string kind;
    {
      CrashFiles files(3);  // one block: the blocks are the first test's
      if (!pack_killed_after(files.names, first)) break;
      kind = recovery_kind(files);
    }
    if (!kinds_tried.insert(kind).second) continue;
    int second = 1;
    for (;; ++second) {
      CrashFiles files(3);
      pack_killed_after(files.names, first);
      std::string when = "killed after step " + std::to_string(first) + " (" + kind +
                         "), then after step " + std::to_string(second);
      bool killed_again = pack_killed_after(files.names, second);
      expect_one_pair(files, when);
      if (!killed_again) break;
      expect_packed(files, when);
    }
    EXPECT_GE(second, 2) << "the recovery from " << kind << " has no steps";
  }
  // Nothing made yet, the new booth file alone, with a .UTM beside it, after
  // the commit.
  EXPECT_GE(kinds_tried.size(), 4u);
}

TEST(PackCrash, AnotherProgramHoldingTheBoothFileIsWaitedForThenReported) {
  CrashFiles files(3);
  DosFile editor;  // tallyedit holds its booth file for its whole run
  ASSERT_EQ(dos_open(files.names.booth, "r+b", editor), DosStatus::ok);
  ::setenv("TALLY_OPEN_WAIT", "1", 1);
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_booth_not_openable);
  ::unsetenv("TALLY_OPEN_WAIT");
  dos_close(editor);
  EXPECT_NE(console.captured.find("held by another program"), std::string::npos)
      << console.captured;
  EXPECT_TRUE(files.read("VOTE.QST") == files.old_booths);
  EXPECT_TRUE(files.read("VOTE.USR") == files.old_voters);
  EXPECT_FALSE(dos_file_exists(files.names.booth_temp));
  expect_packed(files, "after the editor let go");
}

}  // namespace
