// PACK stopped dead after each of its steps, as a kill stops it: the files
// left must hold the old pair or the new pair, and the next PACK must end
// with the booths packed and every caller's marks moved exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/dos_file.h"
#include "utils/pack.h"
#include "utils/pack_seam.h"
#include "utils/test_support.h"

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
  MaintNames names{dir / "VOTE.QST", dir / "VOTE.USR", dir / "VOTE.TMP", dir / "VOTE.UTM"};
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
bool pack_killed_after(const MaintNames& names, int step) {
  pid_t child = fork();
  if (child == 0) {
    stop_at_step = step;
    pack_set_step_seam(stop_dead);
    Console console = console_capture();
    pack_database(console, names);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// What a kill may leave: the old booths with the old marks, or the packed
// booths with the moved marks (in place, or ready beside the voter file once
// the copy has gone). Where there is a copy, it holds the booths.
void expect_one_pair(const CrashFiles& files, const std::string& when) {
  std::string copy = files.read("VOTE.TMP");
  std::string booths = copy != "(none)" ? copy : files.read("VOTE.QST");
  std::string voters = files.read("VOTE.USR");
  std::string renumbered = files.read("VOTE.UTM");
  bool old_pair = booths == files.old_booths && voters == files.old_voters;
  bool new_pair =
      booths == files.new_booths &&
      (voters == files.new_voters || (copy == "(none)" && renumbered == files.new_voters));
  EXPECT_TRUE(old_pair || new_pair) << when << ": booths " << booths.size() << " bytes"
                                    << (copy != "(none)" ? " in the copy" : "") << ", voter file "
                                    << voters.size() << ", .UTM " << renumbered;
}

void expect_packed(const CrashFiles& files, const std::string& when) {
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << when << console.captured;
  EXPECT_TRUE(files.read("VOTE.QST") == files.new_booths) << when;
  EXPECT_TRUE(files.read("VOTE.USR") == files.new_voters) << when;
  EXPECT_FALSE(dos_file_exists(files.names.temp_file)) << when;
  EXPECT_FALSE(dos_file_exists(files.names.voter_temp_file)) << when;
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
  // The rename, the booth records, the voter blocks, the flushes, the
  // commit and the replacement: a seam that stopped reporting would pass
  // with nothing tested.
  EXPECT_GE(steps, 12);
}

// Which way the next PACK goes from what a kill left.
std::string recovery_kind(const CrashFiles& files) {
  std::string booths = files.read("VOTE.QST");
  std::string kind = dos_file_exists(files.names.temp_file) ? "copy" : "no copy";
  kind += booths == "(none)" ? ", no booth file" : booths.empty() ? ", empty booth file" : "";
  kind += booths == files.new_booths ? ", packed booths" : "";
  kind += dos_file_exists(files.names.voter_temp_file) ? ", .UTM" : "";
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
  // Before the rename, with the copy alone, with part of the booth file,
  // with all of it, with a .UTM beside the copy, after the commit.
  EXPECT_GE(kinds_tried.size(), 6u);
}

TEST(PackCrash, CallersRegisteredAfterTheCommitAreKept) {
  // Killed between the deletion of the copy and the replacement of the voter
  // file; a door then registers a caller, whose record is only in the voter
  // file, with marks that already count the packed positions.
  for (int step = 1;; ++step) {
    CrashFiles files;
    ASSERT_TRUE(pack_killed_after(files.names, step)) << "no step left the .UTM alone";
    if (dos_file_exists(files.names.temp_file) || !dos_file_exists(files.names.voter_temp_file)) {
      continue;
    }
    // A door cuts off the partial record at the end and appends there.
    auto whole = [](const std::string& file) {
      return file.substr(0, many_voters * VoterRecordSize);
    };
    std::string newcomer = voter_bytes(many_voters + 1);
    files.dir.write("VOTE.USR", whole(files.old_voters) + newcomer);
    Console console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_completed);
    EXPECT_TRUE(files.read("VOTE.USR") == whole(files.new_voters) + newcomer);
    EXPECT_NE(console.captured.find("left by an interrupted PACK"), std::string::npos);
    EXPECT_FALSE(dos_file_exists(files.names.voter_temp_file));
    return;
  }
}

TEST(PackCrash, AHeldRenumberedFileIsLeftForTheNextRun) {
  CrashFiles files;
  files.dir.write("VOTE.QST", files.new_booths);
  files.dir.write("VOTE.UTM", files.new_voters);
  DosFile other_pack;  // another PACK in its last step
  ASSERT_EQ(dos_open(files.names.voter_temp_file, "r+b", other_pack), DosStatus::ok);
  Console console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_voter_not_openable);
  dos_close(other_pack);
  EXPECT_TRUE(files.read("VOTE.USR") == files.old_voters);
  EXPECT_TRUE(files.read("VOTE.UTM") == files.new_voters);
  expect_packed(files, "after the other PACK let go");
}

}  // namespace
