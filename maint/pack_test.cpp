#include "maint/pack.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "common/step_seam.h"
#include "maint/backup_file.h"
#include "maint/pack_voters.h"
#include "platform/dos_file.h"
#include "tools/progress_line.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A held file is waited for one second, not twenty.
struct ShortWait {
  ShortWait() { ::setenv("TALLY_OPEN_WAIT", "1", 1); }
  ~ShortWait() { ::unsetenv("TALLY_OPEN_WAIT"); }
};

struct PackFiles {
  ShortWait short_wait;
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
};

// What every voter record must hold after PACK: the same name, the marks of
// the kept positions in their old order, then zeros.
std::string expected_voter(int i, const std::vector<int>& deleted) {
  std::string record = voter_bytes(i);
  std::string marks;
  for (int k = 0; k < MaxBoothRecords; ++k) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == k;
    if (!gone) marks.push_back(static_cast<char>(mark_of(i, k)));
  }
  marks.resize(MaxBoothRecords, '\0');
  return record.replace(VoterNameFieldSize, MaxBoothRecords, marks);
}

std::string expected_booths(int count, const std::vector<int>& deleted) {
  std::string file;
  for (int n = 0; n < count; ++n) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == n;
    if (!gone) file += booth_bytes(n, false);
  }
  return file;
}

struct PackCase {
  const char* name;
  int booths;
  std::vector<int> deleted;
};

// The shuffled moves against the plain ones, on drawn sets of dropped
// positions (none, all, runs, scattered, some past the marks) and drawn
// marks, in place as PACK moves them.
TEST(Pack, ShuffledMarkMovesEqualThePlainOnes) {
  std::mt19937 draw(28);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::int64_t> dropped;
    const int density = round % 7 == 0 ? 0 : static_cast<int>(draw() % 101);
    const int run = 1 + static_cast<int>(draw() % 20);
    for (int k = 0; k < MaxBoothRecords + 5; k += run) {
      if (static_cast<int>(draw() % 100) >= density) continue;
      for (int r = 0; r < run && k + r < MaxBoothRecords + 5; ++r) dropped.push_back(k + r);
    }
    std::uint8_t marks[MaxBoothRecords];
    for (std::uint8_t& mark : marks) mark = static_cast<std::uint8_t>(draw());
    std::uint8_t plain[MaxBoothRecords], shuffled[MaxBoothRecords];
    std::memcpy(shuffled, marks, sizeof marks);
    const MarkMoves moves = mark_moves(dropped);
    move_marks(moves.kept, marks, plain);
    move_marks_fast(moves, shuffled, shuffled);
    ASSERT_EQ(0, std::memcmp(plain, shuffled, sizeof plain)) << "round " << round;
  }
}

TEST(Pack, DropsDeletedBoothsAndMovesEveryCallersMarks) {
  const PackCase cases[] = {
      {"two of six", 6, {2, 4}},
      {"the last of 200", 200, {199}},
      {"first and last", 10, {0, 9}},
      // Marks exist for the first 200 positions only: a deleted booth beyond
      // them moves no mark, and the booths that move down into the first 200
      // start without marks.
      {"beyond the marks", 203, {1, 201}},
  };
  for (const PackCase& c : cases) {
    PackFiles files;
    files.dir.write("VOTE.QST", booth_file_bytes(c.booths, c.deleted));
    files.dir.write("VOTE.USR", voter_file_bytes(3));
    ToolConsole console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << c.name;

    EXPECT_EQ(files.dir.read("VOTE.QST"), expected_booths(c.booths, c.deleted)) << c.name;
    std::string voters = files.dir.read("VOTE.USR");
    ASSERT_EQ(voters.size(), 3 * VoterRecordSize) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(voters.substr(i * VoterRecordSize, VoterRecordSize), expected_voter(i, c.deleted))
          << c.name << ", caller " << i;
    }
    EXPECT_FALSE(dos_file_exists(files.names.booth_temp)) << c.name;
    std::string total = "Total " + std::to_string(c.deleted.size()) + " of " +
                        std::to_string(c.booths) + " Voting Booth(s) Deleted";
    EXPECT_NE(console.captured.find(total), std::string::npos) << c.name;
    EXPECT_EQ(console.captured.find(" of 3 User Record(s)"), std::string::npos)
        << c.name << ": no progress line where nobody watches";
    EXPECT_NE(console.captured.find("Total 3 User Record(s) Detected"), std::string::npos);
    EXPECT_NE(console.captured.find("Total 3 User Record processed"), std::string::npos);
  }
}

TEST(Pack, SixBoothsTwoDeletedWritesTheLinesInOrder) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  files.dir.write("VOTE.USR", voter_file_bytes(1));
  ToolConsole console = console_capture();
  pack_database(console, files.names);
  const std::string q = files.names.booth, u = files.names.voter;
  EXPECT_EQ(console.captured, "\n\r \u25a0 Pack Tallybox Voting Booth Database file \"" + q + "\"" +
                                  "\n\r \u25a0 Open \"" + q + "\" for read\n\r" +
                                  "\n\r \u25a0 Total 2 of 6 Voting Booth(s) Deleted" +
                                  "\n\r \u25a0 Pack Tallybox User Database file \"" + u + "\"" +
                                  "\n\r \u25a0 Open \"" + u + "\" for read" +
                                  "\n\r \u25a0 Total 1 User Record(s) Detected" +
                                  "\n\r \u25a0 Total 1 User Record processed" +
                                  "\n\r \u25a0 Kept the pair it replaced as \"" +
                                  backup_name(q, 1) + "\" (RESTORE 1 puts it back)");
}

TEST(Pack, OnATerminalOneProgressLineIsRewrittenAtMostTenTimesASecond) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  files.dir.write("VOTE.USR", voter_file_bytes(5000));  // five blocks of records
  // Each look at the clock finds 40 ms more gone: the line is rewritten at
  // every third block, and once more with the whole count.
  static ProgressLine::Clock::time_point fake;
  fake = {};
  ProgressLine line;
  line.now = [] { return fake += std::chrono::milliseconds(40); };
  ToolConsole console = console_capture(true);
  progress_start(line, console, "User Record(s)", 5000);
  for (int done = 1024; done < 5000; done += 1024) progress_update(line, done);
  progress_end(line);
  EXPECT_EQ(console.captured,
            "\n\r\r \u25a0 0 of 5000 User Record(s), 0%\x1b[K"
            "\r \u25a0 3072 of 5000 User Record(s), 61%\x1b[K"
            "\r \u25a0 5000 of 5000 User Record(s), 100%\x1b[K");

  // Through PACK: the line between the records detected and processed.
  ToolConsole terminal = console_capture(true);
  EXPECT_EQ(pack_database(terminal, files.names), maint_exit_completed);
  const std::size_t detected = terminal.captured.find("Total 5000 User Record(s) Detected");
  const std::size_t whole = terminal.captured.find("\r \u25a0 5000 of 5000 User Record(s), 100%");
  const std::size_t processed = terminal.captured.find("Total 5000 User Record processed");
  EXPECT_LT(detected, whole);
  EXPECT_LT(whole, processed);
  EXPECT_NE(processed, std::string::npos) << terminal.captured;
}

TEST(Pack, NothingDeletedRewritesTheSameBoothsAndLeavesTheVoterFile) {
  PackFiles files;
  std::string booths = booth_file_bytes(6, {});
  // A partial record at the end is what an interrupted write leaves: never
  // read as a record.
  files.dir.write("VOTE.QST", booths + booth_bytes(6, true).substr(0, 100));
  std::string voters = voter_file_bytes(2) + "partial";
  files.dir.write("VOTE.USR", voters);
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voters);
  EXPECT_NE(console.captured.find("Total 0 of 6 Voting Booth(s) Deleted"), std::string::npos);
  EXPECT_EQ(console.captured.find("User Database"), std::string::npos);
}

TEST(Pack, BoothFileMissingOrHeldChangesNothing) {
  PackFiles files;
  ToolConsole missing = console_capture();
  EXPECT_EQ(pack_database(missing, files.names), maint_exit_booth_not_openable);
  EXPECT_NE(
      missing.captured.find("Error Opening \"" + files.names.booth + "\", Program Terminated"),
      std::string::npos);
  EXPECT_FALSE(dos_file_exists(files.names.booth));

  std::string booths = booth_file_bytes(6, {2});
  files.dir.write("VOTE.QST", booths);
  DosFile door_node;  // a door node in the middle of an update
  ASSERT_EQ(dos_open(files.names.booth, "r+b", door_node), DosStatus::ok);
  ToolConsole held = console_capture();
  EXPECT_EQ(pack_database(held, files.names), maint_exit_booth_not_openable);
  dos_close(door_node);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_FALSE(dos_file_exists(files.names.booth_temp));
}

TEST(Pack, HeldVoterFileStopsBeforeTheBoothsMove) {
  // Packing the booths without moving the marks would leave every caller's
  // marks on the wrong questions.
  PackFiles files;
  std::string booths = booth_file_bytes(6, {2, 4});
  std::string voters = voter_file_bytes(2);
  files.dir.write("VOTE.QST", booths);
  files.dir.write("VOTE.USR", voters);
  DosFile door_node;
  ASSERT_EQ(dos_open(files.names.voter, "r+b", door_node), DosStatus::ok);
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_voter_not_openable);
  dos_close(door_node);
  EXPECT_EQ(files.dir.read("VOTE.QST"), booths);
  EXPECT_EQ(files.dir.read("VOTE.USR"), voters);
  EXPECT_FALSE(dos_file_exists(files.names.booth_temp));
  EXPECT_NE(console.captured.find("Error Opening \"" + files.names.voter + "\""),
            std::string::npos);
}

TEST(Pack, MissingVoterFilePacksTheBoothsAndSaysSo) {
  // Right after a RESET there is no voter file: no caller has a mark, so
  // there is nothing to move and nothing failed.
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed);
  EXPECT_EQ(files.dir.read("VOTE.QST"), expected_booths(6, {2, 4}));
  EXPECT_FALSE(dos_file_exists(files.names.voter));
  EXPECT_FALSE(dos_file_exists(files.names.booth_temp));
  EXPECT_NE(console.captured.find("no mark to move"), std::string::npos) << console.captured;
  EXPECT_EQ(console.captured.find("Error"), std::string::npos) << console.captured;
}

// What an interrupted run can leave, and what the next PACK makes of it.
struct InterruptedCase {
  const char* name;
  bool booth_file_packed;  // else the old booth file
  bool copy;               // a .QNW: before the commit (or .TMP: an earlier version's rename)
  bool booth_file_present;
  std::size_t renumbered_bytes;  // of the renumbered voter file (.UTM), if any
};

TEST(Pack, FinishesOrThrowsAwayWhatAnInterruptedRunLeft) {
  const std::vector<int> deleted = {2, 4};
  const std::string old_booths = booth_file_bytes(6, deleted);
  const std::string packed = expected_booths(6, deleted);
  const std::string renumbered = expected_voter(0, deleted) + expected_voter(1, deleted);
  const InterruptedCase cases[] = {
      {"stopped with part of the packed booths", false, true, true, 0},
      {"stopped with part of the renumbered voters", false, true, true, VoterRecordSize + 17},
      {"stopped before the commit", false, true, true, 2 * VoterRecordSize},
      {"stopped after the commit", true, false, true, 2 * VoterRecordSize},
      {"an earlier version, stopped after renaming the booth file away", false, true, false, 0},
  };
  for (const InterruptedCase& c : cases) {
    PackFiles files;
    if (c.copy) {
      // Ours is .QNW; the earlier version's rename left the old booth file at
      // .TMP, as the DOS-era PACK does.
      files.dir.write(c.booth_file_present ? "VOTE.QNW" : "VOTE.TMP",
                      c.booth_file_present ? packed.substr(0, 700) : old_booths);
    }
    if (c.booth_file_present)
      files.dir.write("VOTE.QST", c.booth_file_packed ? packed : old_booths);
    if (c.renumbered_bytes > 0)
      files.dir.write("VOTE.UTM", renumbered.substr(0, c.renumbered_bytes));
    files.dir.write("VOTE.USR", voter_file_bytes(2));
    ToolConsole console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << c.name;
    EXPECT_EQ(files.dir.read("VOTE.QST"), packed) << c.name;
    EXPECT_EQ(files.dir.read("VOTE.USR"), renumbered) << c.name;
    EXPECT_FALSE(dos_file_exists(files.names.booth_temp)) << c.name;
    EXPECT_FALSE(dos_file_exists(files.names.voter_temp)) << c.name;
    EXPECT_NE(console.captured.find("left by an interrupted"), std::string::npos) << c.name;
  }
}

TEST(Pack, ALeftoverThatIsNoOrdinaryFileIsLeftAloneAndNothingIsWrittenThroughIt) {
  // A link planted at a temporary name must not be taken for an interrupted
  // run's file, followed, written through or removed.
  struct Planted {
    const char* name;
    bool directory;
  };
  for (const Planted& planted :
       {Planted{"VOTE.TMP", false}, Planted{"VOTE.UTM", false}, Planted{"VOTE.UTM", true}}) {
    PackFiles files;
    TestTempDir elsewhere;
    const std::string target = elsewhere / "precious";
    elsewhere.write("precious", "someone else's file");
    const std::string booths = booth_file_bytes(6, {2});
    files.dir.write("VOTE.QST", booths);
    files.dir.write("VOTE.USR", voter_file_bytes(2));
    const std::string at = files.dir / planted.name;
    ASSERT_EQ(planted.directory ? ::mkdir(at.c_str(), 0700) : ::symlink(target.c_str(), at.c_str()),
              0);
    ToolConsole console = console_capture();
    EXPECT_EQ(pack_database(console, files.names), maint_exit_temp_file_left) << planted.name;
    EXPECT_NE(console.captured.find("is not an ordinary file"), std::string::npos)
        << console.captured;
    EXPECT_EQ(files.dir.read("VOTE.QST"), booths) << planted.name;
    EXPECT_EQ(files.dir.read("VOTE.USR"), voter_file_bytes(2)) << planted.name;
    EXPECT_EQ(elsewhere.read("precious"), "someone else's file") << planted.name;
    struct stat info;
    EXPECT_EQ(::lstat(at.c_str(), &info), 0) << planted.name << " was removed";
  }
}

TEST(Pack, ALinkedBoothFileIsPackedInPlaceOfItsTargetAndStaysALink) {
  // A sysop's board shared from another directory through links.
  PackFiles files;
  TestTempDir shared;
  shared.write("BOARD.QST", booth_file_bytes(6, {2, 4}));
  shared.write("BOARD.USR", voter_file_bytes(2));
  ASSERT_EQ(::symlink((shared / "BOARD.QST").c_str(), files.names.booth.c_str()), 0);
  ASSERT_EQ(::symlink((shared / "BOARD.USR").c_str(), files.names.voter.c_str()), 0);
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed) << console.captured;
  EXPECT_EQ(shared.read("BOARD.QST"), expected_booths(6, {2, 4}));
  EXPECT_EQ(shared.read("BOARD.USR"), expected_voter(0, {2, 4}) + expected_voter(1, {2, 4}));
  struct stat info;
  ASSERT_EQ(::lstat(files.names.booth.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat(files.names.voter.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(Pack, NewFilesAreNeverWorldWritableWhateverTheUmask) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2}));
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  const mode_t saved = ::umask(0);
  ToolConsole console = console_capture();
  EXPECT_EQ(pack_database(console, files.names), maint_exit_completed);
  ::umask(saved);
  for (const std::string& name : {files.names.booth, files.names.voter}) {
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u) << name;
  }
}

}  // namespace

namespace {

std::string sabotage_dir;

// Right after the booth file's commit, while the renumbered voter file waits
// as .UTM, a directory takes the voter file's name: its rename must fail.
void block_the_voter_rename(int) {
  const std::string qnw = sabotage_dir + "/VOTE.QNW", utm = sabotage_dir + "/VOTE.UTM";
  const std::string usr = sabotage_dir + "/VOTE.USR";
  struct stat info;
  if (::stat(qnw.c_str(), &info) == 0 || ::stat(utm.c_str(), &info) != 0) return;
  if (::stat(usr.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  ::unlink(usr.c_str());
  ::mkdir(usr.c_str(), 0700);
  ::close(::open((usr + "/in-the-way").c_str(), O_CREAT | O_WRONLY, 0600));
}

// A failure after the commit says that the board was changed: not 4, which
// the manual promises comes before any change.
TEST(Pack, AFailureAfterTheCommitExitsWithItsOwnCode) {
  PackFiles files;
  files.dir.write("VOTE.QST", booth_file_bytes(6, {2, 4}));
  files.dir.write("VOTE.USR", voter_file_bytes(2));
  sabotage_dir = files.dir.path;
  const MaintStepSeam before = maint_set_step_seam(block_the_voter_rename);
  ToolConsole console = console_capture();
  const int code = pack_database(console, files.names);
  maint_set_step_seam(before);
  EXPECT_EQ(code, maint_exit_failed_after_change) << console.captured;
  EXPECT_NE(console.captured.find("the board was changed"), std::string::npos);
  EXPECT_EQ(files.dir.read("VOTE.QST"), expected_booths(6, {2, 4}));
}

}  // namespace
