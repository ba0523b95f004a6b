// The three programs run as real processes, as a sysop or a BBS batch file
// runs them: exit codes, files, and what a terminal gets.
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "common/booth_record.h"
#include "platform/testing/pty_program.h"
#include "tools/testing/tool_fixtures.h"

namespace {

std::string door_sys(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n)
    text += (n == 35 ? std::string("SYSOP") : "L" + std::to_string(n)) + "\r\n";
  return text;
}

TEST(Processes, TallymaintExitCodes) {
  TestTempDir data;
  TestTempDir start;
  data.write("TALLYBOX.QST", booth_file_bytes(6, {2, 4}));
  data.write("TALLYBOX.USR", voter_file_bytes(2));
  std::string tally = "TALLY=" + data.path;

  ProcessResult packed = run_program("tallymaint", {"PACK"}, start.path, {tally});
  EXPECT_EQ(packed.exit_code, 0) << packed.output;
  EXPECT_EQ(data.read("TALLYBOX.QST").size(), 4 * BoothRecordSize);

  ProcessResult reset = run_program("tallymaint", {"reset"}, start.path, {tally});
  EXPECT_EQ(reset.exit_code, 0) << reset.output;
  EXPECT_NE(reset.output.find("Removed USER file \"TALLYBOX.USR\""), std::string::npos);

  ProcessResult missing = run_program("tallymaint", {"PACK", "NOSUCH"}, start.path, {tally});
  EXPECT_EQ(missing.exit_code, 1) << missing.output;

  // The data directory can also come from the lower-case variable.
  data.write("VOTE2.QST", booth_file_bytes(3, {0}));
  ProcessResult lower =
      run_program("tallymaint", {"Pack", "vote2"}, start.path, {"tally=" + data.path});
  EXPECT_EQ(lower.exit_code, 0) << "booths packed, no voter file to renumber: " << lower.output;
  EXPECT_EQ(data.read("VOTE2.QST").size(), 2 * BoothRecordSize);

  // RESTORE: the backups PACK and RESET made, newest first, and the one
  // RESTORE keeps of the pair it replaces; a number no backup has.
  ProcessResult restored = run_program("tallymaint", {"RESTORE", "2"}, start.path, {tally});
  EXPECT_EQ(restored.exit_code, 0) << restored.output;
  EXPECT_EQ(data.read("TALLYBOX.QST"), booth_file_bytes(6, {2, 4}));
  EXPECT_EQ(data.read("TALLYBOX.USR"), voter_file_bytes(2));
  EXPECT_NE(restored.output.find("Kept the pair it replaced as \"TALLYBOX.B01\""),
            std::string::npos)
      << restored.output;
  EXPECT_EQ(run_program("tallymaint", {"RESTORE", "4"}, start.path, {tally}).exit_code, 5);
  EXPECT_EQ(run_program("tallymaint", {"RESTORE", "0"}, start.path, {tally}).exit_code, 11);
  EXPECT_EQ(run_program("tallymaint", {"RESTORE", "NOSUCH"}, start.path, {tally}).exit_code, 1);

  ProcessResult usage = run_program("tallymaint", {}, start.path);
  EXPECT_EQ(usage.exit_code, 11);
  EXPECT_NE(usage.output.find("No Environment found"), std::string::npos);

  // A leftover that is no ordinary file is never taken for an interrupted
  // run's own.
  ASSERT_EQ(::symlink("/dev/null", (data / "TALLYBOX.QNW").c_str()), 0);
  ProcessResult left = run_program("tallymaint", {"RESET"}, start.path, {tally});
  EXPECT_EQ(left.exit_code, 3) << left.output;

  // A data directory that does not exist is refused: the board in the
  // current directory is not the one meant.
  start.write("TALLYBOX.QST", booth_file_bytes(3, {0}));
  ProcessResult typo = run_program("tallymaint", {"PACK"}, start.path, {"TALLY=/no/such/dir"});
  EXPECT_EQ(typo.exit_code, 12) << typo.output;
  EXPECT_NE(typo.output.find("/no/such/dir"), std::string::npos) << typo.output;
  EXPECT_EQ(start.read("TALLYBOX.QST"), booth_file_bytes(3, {0}));
}

// 200 booths, every second one deleted, and `callers` callers.
void write_full_board(const TestTempDir& data, int callers) {
  std::vector<int> deleted;
  for (int n = 1; n < MaxBoothRecords; n += 2) deleted.push_back(n);
  data.write("TALLYBOX.QST", booth_file_bytes(MaxBoothRecords, deleted));
  data.write("TALLYBOX.USR", voter_file_bytes(callers));
}

// The lines of a log with their dates taken off; a line without a date
// ("2027-01-05 04:30:01 " in front) or an empty one is kept whole, to fail.
std::vector<std::string> undated_lines(const std::string& log) {
  static const char shape[] = "dddd-dd-dd dd:dd:dd ";
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    bool dated = line.size() > sizeof shape - 1;
    for (std::size_t i = 0; dated && shape[i]; ++i) {
      dated = shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0
                              : line[i] == shape[i];
    }
    EXPECT_TRUE(dated) << "an undated line: " << line;
    lines.push_back(dated ? line.substr(sizeof shape - 1) : line);
    at = end + 1;
  }
  return lines;
}

TEST(Processes, PackOfAFullDatabaseToAPipeWritesTheSummaryLinesOnly) {
  TestTempDir data;
  write_full_board(data, 400);
  ProcessResult packed = run_program("tallymaint", {"PACK"}, data.path);
  EXPECT_EQ(packed.exit_code, 0);
  EXPECT_EQ(packed.output.find(" . "), std::string::npos);
  EXPECT_EQ(packed.output.find("of 400 User Record(s)"), std::string::npos);
  // A pipe is a log: every line dated, none blank, no CR, no banner art, and
  // the backup named last.
  const std::vector<std::string> lines = undated_lines(packed.output);
  ASSERT_GE(lines.size(), 2u) << packed.output;
  EXPECT_EQ(lines[lines.size() - 2], " \u25a0 Total 400 User Record processed");
  EXPECT_EQ(lines.back(),
            " \u25a0 Kept the pair it replaced as \"TALLYBOX.B01\" (RESTORE 1 puts it back)");
  EXPECT_EQ(packed.output.find('\r'), std::string::npos);
  EXPECT_EQ(packed.output.find("Maintenance Utility"), std::string::npos);
  EXPECT_EQ(data.read("TALLYBOX.QST").size(), 100 * BoothRecordSize);
  std::string voters = data.read("TALLYBOX.USR");
  ASSERT_EQ(voters.size(), 400 * VoterRecordSize);
  // Caller 399's mark for old position 198 is now at 99.
  EXPECT_EQ(static_cast<std::uint8_t>(voters[399 * VoterRecordSize + VoterNameFieldSize + 99]),
            mark_of(399, 198));
  EXPECT_FALSE(std::filesystem::exists(data / "TALLYBOX.UTM"));
}

TEST(Processes, TallyupgradeExitCodes) {
  TestTempDir dir;
  ProcessResult missing = run_program("tallyupgrade", {}, dir.path);
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "TALLYBOX.QST"));

  std::string block(39204, '\0');
  block[0] = 1;
  block.replace(1922, 5, "Hello");
  dir.write("VOTES.BBS", block);
  ProcessResult converted = run_program("tallyupgrade", {"VOTES.OLD"}, dir.path);
  EXPECT_EQ(converted.exit_code, 0) << converted.output;
  EXPECT_EQ(dir.read("VOTES.QST").size(), BoothRecordSize);
}

TEST(Processes, TalldoorExitCodes) {
  TestTempDir dir;
  dir.write("DOOR.SYS", door_sys(52));
  ProcessResult done = run_program("talldoor", {"DOOR.SYS", "Vantor Smith"}, dir.path);
  EXPECT_EQ(done.exit_code, 0) << done.output;
  EXPECT_NE(dir.read("DOOR.SYS").find("\r\nSYSOP Vantor Smith\r\n"), std::string::npos);

  dir.write("SHORT.SYS", door_sys(40));
  EXPECT_EQ(run_program("talldoor", {"SHORT.SYS", "Vantor"}, dir.path).exit_code, 2);
  EXPECT_EQ(run_program("talldoor", {"NONE.SYS", "Vantor"}, dir.path).exit_code, 1);
  EXPECT_EQ(run_program("talldoor", {"DOOR.SYS"}, dir.path).exit_code, 3);
  dir.write("DOOR.TMP", "left\r\n");
  EXPECT_EQ(run_program("talldoor", {"DOOR.SYS", "Vantor"}, dir.path).exit_code, 4);

  // A link planted at the temporary name is in the way too, and its target
  // stays untouched; a DOOR.SYS that is a link is edited where it leads.
  std::filesystem::remove(dir / "DOOR.TMP");
  TestTempDir elsewhere;
  elsewhere.write("precious", "keep");
  ASSERT_EQ(::symlink((elsewhere / "precious").c_str(), (dir / "DOOR.TMP").c_str()), 0);
  EXPECT_EQ(run_program("talldoor", {"DOOR.SYS", "Vantor"}, dir.path).exit_code, 4);
  EXPECT_EQ(elsewhere.read("precious"), "keep");
  std::filesystem::remove(dir / "DOOR.TMP");
  elsewhere.write("DOOR.SYS", door_sys(52));
  std::filesystem::remove(dir / "DOOR.SYS");
  ASSERT_EQ(::symlink((elsewhere / "DOOR.SYS").c_str(), (dir / "DOOR.SYS").c_str()), 0);
  EXPECT_EQ(run_program("talldoor", {"DOOR.SYS", "Linked"}, dir.path).exit_code, 0);
  EXPECT_NE(elsewhere.read("DOOR.SYS").find(" Linked\r\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "DOOR.SYS"));
}

// A disk that fills up in the middle of a run: the tools say so in their exit
// code, and every file that held data holds it still.
TEST(Processes, AFullDiskLosesNothing) {
  const rlim_t limit = 2000;  // bytes: a little over three booth records
  {
    TestTempDir data;
    std::string booths = booth_file_bytes(6, {});
    data.write("TALLYBOX.QST", booths);
    data.write("TALLYBOX.USR", voter_file_bytes(2));
    // The backup is larger than the booth file: PACK's own copy first.
    ProcessResult pack = run_program("tallymaint", {"PACK"}, data.path, {"TALLY_BACKUPS=0"}, limit);
    EXPECT_EQ(pack.exit_code, 4) << pack.output;
    EXPECT_NE(pack.output.find("Unable to write to \"TALLYBOX.QNW\""), std::string::npos)
        << pack.output;
    EXPECT_EQ(data.read("TALLYBOX.QST"), booths) << "never touched";
    EXPECT_FALSE(std::filesystem::exists(data / "TALLYBOX.QNW"));

    // A reset copy that cannot be written keeps the callers' votes
    // recorded, so that nobody votes twice on counts that stayed.
    ProcessResult reset =
        run_program("tallymaint", {"RESET"}, data.path, {"TALLY_BACKUPS=0"}, limit);
    EXPECT_EQ(reset.exit_code, 4) << reset.output;
    EXPECT_TRUE(std::filesystem::exists(data / "TALLYBOX.USR"));
  }
  {
    // No room for the copy a backup makes of a voter file the run leaves in
    // use (a PACK that only cuts a partial record): nothing changes, and no
    // piece of a backup is left.
    TestTempDir data;
    const std::string booths = booth_file_bytes(2, {}) + "partial";
    const std::string voters = voter_file_bytes(10);
    data.write("TALLYBOX.QST", booths);
    data.write("TALLYBOX.USR", voters);
    ProcessResult run = run_program("tallymaint", {"PACK"}, data.path, {}, limit);
    EXPECT_EQ(run.exit_code, 4) << run.output;
    EXPECT_NE(run.output.find("Unable to write to \"TALLYBOX.BTM\""), std::string::npos)
        << run.output;
    EXPECT_EQ(data.read("TALLYBOX.QST"), booths);
    EXPECT_EQ(data.read("TALLYBOX.USR"), voters);
    EXPECT_FALSE(std::filesystem::exists(data / "TALLYBOX.BTM"));
    EXPECT_FALSE(std::filesystem::exists(data / "TALLYBOX.B01"));
    EXPECT_FALSE(std::filesystem::exists(data / "TALLYBOX.QNW"));
    // The replaced pair itself is the backup of a PACK or RESET that moves
    // every file: that takes no room.
    data.write("TALLYBOX.QST", booth_file_bytes(3, {1}));
    ProcessResult reset = run_program("tallymaint", {"RESET"}, data.path, {}, limit);
    EXPECT_EQ(reset.exit_code, 0) << reset.output;
    EXPECT_EQ(data.read("TALLYBOX.B01/VOTERS.USR"), voters);
  }
  {
    TestTempDir dir;
    std::string block(39204, '\0');
    block[0] = 5;
    dir.write("TALLYBOX.BBS", block);
    ProcessResult upgrade = run_program("tallyupgrade", {}, dir.path, {}, limit);
    EXPECT_EQ(upgrade.exit_code, 3) << upgrade.output;
    EXPECT_NE(upgrade.output.find("Unable to write to \"TALLYBOX.QST\""), std::string::npos);
  }
  {
    TestTempDir dir;
    std::string long_door_sys = std::string(3000, 'x') + "\r\n" + door_sys(52);
    dir.write("DOOR.SYS", long_door_sys);
    ProcessResult door = run_program("talldoor", {"DOOR.SYS", "Vantor"}, dir.path, {}, limit);
    EXPECT_EQ(door.exit_code, 1) << door.output;
    EXPECT_EQ(dir.read("DOOR.SYS"), long_door_sys) << "the BBS keeps its drop file";
    EXPECT_FALSE(std::filesystem::exists(dir / "DOOR.TMP"));
  }
}

// Runs a program on a pseudo-terminal and returns everything it wrote.
ProcessResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& directory) {
  PtyProgram terminal;
  ProcessResult result;
  if (!terminal.start(built_program(program), args, directory, {"TALLY", "tally"})) return result;
  result.exit_code = terminal.read_to_end();
  result.output = terminal.output();
  return result;
}

TEST(Processes, PackOnATerminalShowsOneProgressLineThenTheTotals) {
  TestTempDir data;
  write_full_board(data, 30000);
  ProcessResult packed = run_on_terminal("tallymaint", {"PACK"}, data.path);
  EXPECT_EQ(packed.exit_code, 0) << packed.output;
  const std::string& out = packed.output;
  const std::size_t detected = out.find("Total 30000 User Record(s) Detected");
  const std::size_t first = out.find("\r \u25a0 0 of 30000 User Record(s), 0%\x1b[K");
  const std::size_t whole = out.find("\r \u25a0 30000 of 30000 User Record(s), 100%\x1b[K");
  const std::size_t processed = out.find("Total 30000 User Record processed");
  EXPECT_LT(detected, first);
  EXPECT_LT(first, whole);
  EXPECT_LT(whole, processed);
  EXPECT_NE(processed, std::string::npos) << out;
  EXPECT_EQ(out.find(" . "), std::string::npos);
  // A few lines for a person, not a mark per caller and booth.
  EXPECT_LT(out.size(), 8000u);
}

TEST(Processes, OnATerminalTheScreenHasItsColoursAndWindow) {
  TestTempDir dir;
  ProcessResult maint = run_on_terminal("tallymaint", {}, dir.path);
  EXPECT_EQ(maint.exit_code, 11);
  const std::string& out = maint.output;
  EXPECT_EQ(out.rfind("\x1b[2J\x1b[H\x1b[0;34m", 0), 0u) << "cleared, then blue";
  EXPECT_NE(out.find("\x1b[0;31m                    \u2569"), std::string::npos) << "third row red";
  EXPECT_NE(out.find("\x1b[0;90m\u2550\u2550"), std::string::npos) << "rule in dark grey";
  EXPECT_NE(out.find("\x1b[5;23r\x1b[5;1H"), std::string::npos) << "window rows 5 to 23";
  EXPECT_NE(out.find("\x1b[0;91m"), std::string::npos) << "light red usage line";
  EXPECT_NE(out.find("\x1b[0;93m"), std::string::npos) << "yellow usage line";
  // Put back at the end: colours, and the whole screen to scroll in.
  EXPECT_NE(out.find("\x1b[0m\x1b"
                     "7\x1b[r\x1b"
                     "8"),
            std::string::npos);
}

TEST(Processes, OnATerminalAShortDropFileRingsTheBell) {
  TestTempDir dir;
  dir.write("DOOR.SYS", door_sys(10));
  ProcessResult door = run_on_terminal("talldoor", {"DOOR.SYS", "Vantor"}, dir.path);
  EXPECT_EQ(door.exit_code, 2);
  std::size_t bell = door.output.find('\a');
  ASSERT_NE(bell, std::string::npos);
  EXPECT_LT(bell, door.output.find("Incorrect DOOR.SYS file format. only 10 line(s) read"));
}

}  // namespace

TEST(Processes, ListShowsEachBackupWithItsDateAndSize) {
  TestTempDir data;
  data.write("TALLYBOX.QST", booth_file_bytes(3, {}));
  data.write("TALLYBOX.USR", voter_file_bytes(2));
  EXPECT_EQ(run_program("tallymaint", {"RESET"}, data.path).exit_code, 0);
  data.write("TALLYBOX.USR", voter_file_bytes(1));
  EXPECT_EQ(run_program("tallymaint", {"RESET"}, data.path).exit_code, 0);
  ProcessResult listed = run_program("tallymaint", {"LIST"}, data.path);
  EXPECT_EQ(listed.exit_code, 0) << listed.output;
  // The newest holds the second RESET's pair: 3 booths and 1 caller. Each
  // line: number, name, date and time, size, what it holds.
  const std::vector<std::string> lines = undated_lines(listed.output);
  std::vector<std::string> backups;
  for (const std::string& line : lines) {
    if (line.find("\"TALLYBOX.B0") != std::string::npos) backups.push_back(line);
  }
  ASSERT_EQ(backups.size(), 2u) << listed.output;
  const std::size_t date = std::string(" \u25a0  1  \"TALLYBOX.B01\"  ").size();
  EXPECT_EQ(backups[0].substr(0, date), " \u25a0  1  \"TALLYBOX.B01\"  ");
  EXPECT_EQ(backups[1].substr(0, date), " \u25a0  2  \"TALLYBOX.B02\"  ");
  EXPECT_EQ(undated_lines(backups[0].substr(date)).front(),
            " " + std::to_string(3 * BoothRecordSize + VoterRecordSize) +
                " bytes: 3 Voting Booth(s), 1 User Record(s)");
  EXPECT_EQ(undated_lines(backups[1].substr(date)).front(),
            " " + std::to_string(3 * BoothRecordSize + 2 * VoterRecordSize) +
                " bytes: 3 Voting Booth(s), 2 User Record(s)");
  EXPECT_NE(listed.output.find("Total 2 backup(s)"), std::string::npos);
}
