// kit_init: what the door finds in the control block afterwards.
#include <gtest/gtest.h>

#include "kit/testing/kit_call.h"

namespace {

const char* const wildcat_door_sys =
    "COM1:\r\n19200\r\n8\r\n4\r\n19200\r\nY\r\nN\r\nY\r\nY\r\nJoe Caller\r\nPerth\r\n"
    "555\r\n556\r\nSECRETPW\r\n100\r\n1\r\n12/01/94\r\n3600\r\n60\r\nGR\r\n24\r\nN\r\n"
    "\r\n\r\n\r\n1\r\nZ\r\n0\r\n0\r\n0\r\n999999\r\n01/01/70\r\nC:\\\r\nC:\\\r\n"
    "Sam Sysop\r\nJoeC\r\n";

// Runs kit_init in a call that then quits; returns the control block seen.
DoorControl after_init(TestCall&) {
  // The block is copied between kit_init and kit_exit, so the tests see what a door would find and
  // not what the exit leaves behind. The unnamed parameter makes the caller hold a TestCall, which
  // must be set up before this runs.
  DoorControl seen;
  kit_run_call([&] {
    kit_init();
    seen = door_control;
    kit_exit(0, false);
  });
  return seen;
}

// No configuration is written here, so node 4 and the 60 minutes come through unchanged from the
// drop file.
TEST(Init, ControlBlockFromTheDropFile) {
  TestCall call;
  call.dir.write("door.sys", wildcat_door_sys);
  DoorControl c = after_init(call);
  EXPECT_EQ(c.drop_file_kind, DropFileKind::door_sys_wildcat);
  EXPECT_STREQ(c.caller_name, "Joe Caller");
  EXPECT_STREQ(c.sysop_name, "Sam Sysop");
  EXPECT_EQ(c.caller_security, 100);
  EXPECT_EQ(c.node_number, 4);
  EXPECT_TRUE(c.caller_ansi);
  EXPECT_FALSE(c.caller_avatar);
  EXPECT_EQ(c.caller_baud, 19200);
  EXPECT_EQ(c.minutes_left, 60);
  EXPECT_EQ(c.page_mode, 2);
  EXPECT_FALSE(c.logging_disabled);
  EXPECT_EQ(std::string(c.drop_file_path), call.dir / "door.sys");
  EXPECT_EQ(call.line.console, "") << "nothing of the drop file is shown";
}

// No drop file is written. Outside local mode kit_init would search for one and end the program on
// finding none; here it skips the search and fills in fixed values: baud 0, ANSI on, 60 minutes.
TEST(Init, LocalModeNeedsNoDropFile) {
  for (bool by_keyword : {false, true}) {
    TestCall call;
    if (by_keyword) {
      call.config("LocalMode\n");
      std::snprintf(door_control.caller_name, sizeof door_control.caller_name, "Sysop");
    } else {
      call.local("Sysop");
    }
    DoorControl c = after_init(call);
    EXPECT_EQ(c.drop_file_kind, DropFileKind::none) << by_keyword;
    EXPECT_EQ(c.caller_baud, 0) << by_keyword;
    EXPECT_TRUE(c.caller_ansi) << by_keyword;
    EXPECT_EQ(c.minutes_left, 60) << by_keyword;
    EXPECT_STREQ(c.caller_name, "Sysop") << by_keyword;
  }
}

// With caller_name empty, fill_control_block falls back to the sysop's name. It must have applied
// SysopName by then, or the caller would be plain "Sysop".
TEST(Init, LocalModeKeywordWithoutANameUsesTheSysops) {
  TestCall call;
  call.config("LocalMode\nSysopName Sam Sysop\n");
  EXPECT_STREQ(after_init(call).caller_name, "Sam Sysop");
}

TEST(Init, ConfigurationAppliedAfterTheDropFile) {
  TestCall call;
  call.dir.write("door.sys", wildcat_door_sys);
  // The two spaces inside the name are kept and the one at its end is dropped. MaximumDoorTime can
  // only shorten the call: 20 is below the file's 60, so 20 is left.
  call.config("SysopName The  Boss \r\nSystemName Tally BBS\r\nMaximumDoorTime 20\r\nNode 9\r\n");
  DoorControl c = after_init(call);
  EXPECT_STREQ(c.sysop_name, "The  Boss");
  EXPECT_STREQ(c.system_name, "Tally BBS");
  EXPECT_EQ(c.minutes_left, 20);
  EXPECT_EQ(c.node_number, 9) << "Node wins over the drop file";

  TestCall task;
  task.dir.write("door.sys", wildcat_door_sys);
  task.config("Node 9\nMaximumDoorTime 2000\n");
  // The node is set in steps, the last one winning: 1, then 4 from the drop file, 9 from Node and
  // 12 from TASK. The variable belongs to the whole process, so it is removed again before it can
  // change the node in later tests.
  setenv("TASK", "12", 1);
  DoorControl t = after_init(task);
  unsetenv("TASK");
  EXPECT_EQ(t.node_number, 12) << "TASK wins over Node";
  EXPECT_EQ(t.minutes_left, 60) << "a limit above 1440 is not applied";
}

TEST(Init, BbsDirReplacesTheDropFileDirectory) {
  TestCall call;
  std::filesystem::create_directories(call.dir / "NODE2");
  // The caller's first and last names are on lines of their own; the reader joins them with a
  // space.
  call.dir.write("NODE2/DORINFO1.DEF",
                 "BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOE\r\nCALLER\r\n"
                 "PERTH\r\n1\r\n50\r\n45\r\n");
  // BBSDir must take the place of this directory, since the file lies only in NODE2. The
  // configuration spells both the keyword and the directory in lower case, so the test also needs
  // both to be matched without regard to case.
  std::snprintf(door_control.drop_file_dir, sizeof door_control.drop_file_dir, "/nonexistent");
  call.config("bbsdir " + (call.dir / "node2") + "\n");
  DoorControl c = after_init(call);
  EXPECT_EQ(c.drop_file_kind, DropFileKind::dorinfo);
  EXPECT_STREQ(c.caller_name, "JOE CALLER");
}

// Kept outside the function because the hook is handed only the keyword and the value. A test must
// clear it before its call.
std::vector<std::string> hook_lines;
void hook(const char* keyword, const char* value) {
  hook_lines.push_back(std::string(keyword) + "=" + value);
}

// The hook gets the lines in file order, including Node, which the kit uses itself. Keywords
// arrive in upper case and values as written; the comment line is left out, and "no ; no adding"
// is cut to "no".
TEST(Init, EveryLineReachesTheDoorsHook) {
  TestCall call;
  call.local("Sysop");
  call.config("ViewUnanswered Yes\nNode 3\n; comment\nallowadd no ; no adding\n");
  door_control.config_keyword_hook = hook;
  hook_lines.clear();
  after_init(call);
  EXPECT_EQ(hook_lines, (std::vector<std::string>{"VIEWUNANSWERED=Yes", "NODE=3", "ALLOWADD=no"}));
}

TEST(Init, DoorDirIsUndoneBeforeTheDoorsHook) {
  TestCall call;
  call.local("Sysop");
  std::filesystem::create_directories(call.dir / "door");
  // The backslash at the end, as in a DOS path, must not stop the directory from being found.
  call.config("DoorDir " + (call.dir / "door") + "\\\n");
  // Static, so that the lambdas can write to them without capturing anything.
  static std::string in_door, in_hook;
  door_control.before_exit_hook = [] { in_hook = std::filesystem::current_path(); };
  kit_run_call([] {
    kit_init();
    in_door = std::filesystem::current_path();
    kit_exit(0, false);
  });
  EXPECT_EQ(in_door, call.dir / "door");
  // kit_exit has to go back to the starting directory before it calls the hook, or relative paths
  // used there would point into DoorDir.
  EXPECT_EQ(in_hook, call.dir.path);
}

// Only the escape byte goes. The "[2J" after it is printable and stays, but without the escape it
// no longer clears a screen.
TEST(Init, NamesFromDropFilesLoseControlCharacters) {
  TestCall call;
  call.dir.write("DOOR32.SYS", "0\n-1\n38400\nX\n1\nJoe\x1b[2JCaller\nJ\n10\n30\n1\n1\n");
  DoorControl c = after_init(call);
  EXPECT_STREQ(c.caller_name, "Joe[2JCaller");
}

// A caller's name in UTF-8, as a BBS on Linux may write it into any of its
// drop files, and the same name in CP437.
const std::string utf8_name = "Björn Åkesson";
// In CP437 ö is 0x94 and Å is 0x8F, one byte each, so the name takes 13 bytes here against 15 in
// UTF-8.
const std::string cp437_name =
    "Bj\x94rn \x8f"
    "kesson";

// The last line gets an ending too, and an empty string becomes a blank line that holds its place.
std::string lines_of(std::vector<std::string> lines, const char* end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// EXITINFO.BBS of QuickBBS's layout: the name a Pascal string at 241.
std::string exitinfo_with(const std::string& name) {
  // 903 bytes select the QuickBBS layout. The length byte counts bytes, not letters: 15 for the
  // UTF-8 name, within the field's 35.
  std::string b(903, '\0');
  b[241] = static_cast<char>(name.size());
  b.replace(242, name.size(), name);
  b[360] = 0x08;
  b[435] = 99;
  return b;
}

// Each format puts the name in another place, but all of them pass through put_name in
// fill_control_block, which converts it. CALLER.TXT is a custom file, so it needs configuration
// lines to name it and describe its lines.
TEST(Init, AUtf8NameFromAnyDropFileReachesTheDoorInCp437) {
  const std::string& n = utf8_name;
  // Some formats keep the two names on separate lines. Cutting at the space cannot split a letter,
  // since no byte of a longer UTF-8 sequence equals a space.
  const std::string first = n.substr(0, n.find(' ')), last = n.substr(n.find(' ') + 1);
  struct Case {
    const char* file;
    std::string text;
    const char* config;
  } cases[] = {
      {"DOOR.SYS",
       lines_of({"COM1:", "19200", "8",   "4",      "19200",    "Y",    "N",    "Y",         "Y",
                 n,       "Perth", "555", "556",    "",         "100",  "1",    "12/01/94",  "3600",
                 "60",    "GR",    "24",  "N",      "",         "",     "",     "1",         "Z",
                 "0",     "0",     "0",   "999999", "01/01/70", "C:\\", "C:\\", "Sam Sysop", "BJ"}),
       ""},
      {"DOOR32.SYS", lines_of({"0", "-1", "38400", "X", "1", n, "BJ", "10", "30", "1", "1"}, "\n"),
       ""},
      {"DORINFO1.DEF",
       lines_of({"BBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", first, last, "PERTH", "1",
                 "50", "45"}),
       ""},
      {"EXITINFO.BBS", exitinfo_with(n), ""},
      {"CHAIN.TXT",
       lines_of({"1",        "BJ",        n,       "",     "30",         "M",     "0.00",
                 "12/01/94", "80",        "25",    "100",  "0",          "0",     "1",
                 "1",        "2700.00",   "C:\\",  "C:\\", "941201.LOG", "19200", "2",
                 "The BBS",  "Sam Sysop", "36000", "120",  "0",          "0",     "0",
                 "0",        "8N1",       "38400", "0"}),
       ""},
      {"SFDOORS.DAT",
       lines_of({"42",    n,       "SECRET", first,   "14400", "2",  "50",       "36000",
                 "C:\\",  "TRUE",  "80",     "1",     "2",     "60", "35000",    "0",
                 "FALSE", "FALSE", "FALSE",  "38400", "TRUE",  "1",  "1",        "4",
                 "10",    "0",     "1000",   "0",     "0",     "0",  "555-1234", "Perth"}),
       ""},
      {"CALLINFO.BBS",
       lines_of({n,
                 "3",
                 "Perth",
                 "90",
                 "40",
                 "COLOR",
                 "SECRET",
                 "42",
                 "5",
                 "10:00",
                 "10:00 12/01/94",
                 "ABC",
                 "0",
                 "10",
                 "0",
                 "1000",
                 "555-1234",
                 "11/30/94 09:00",
                 "NOVICE",
                 "All",
                 "11/30/94",
                 "12",
                 "24",
                 "0",
                 "0",
                 "0",
                 "8",
                 "REMOTE",
                 "COM1",
                 "01/01/70",
                 "9600",
                 "FALSE",
                 "Normal Connection",
                 "12/01/94 10:00",
                 "2",
                 "1"}),
       ""},
      {"CALLER.TXT", lines_of({first, last, "30"}),
       "CustomFileName CALLER.TXT\nCustomFileLine UserFirstName\nCustomFileLine UserLastName\n"
       "CustomFileLine MinutesLeft\n"},
  };
  // A new TestCall for each case, so that a file from an earlier one is not there to be found
  // instead.
  for (const Case& c : cases) {
    TestCall call;
    call.dir.write(c.file, c.text);
    if (c.config[0]) call.config(c.config);
    DoorControl seen = after_init(call);
    EXPECT_EQ(std::string(seen.caller_name), cp437_name) << c.file;
  }
}

// This name never passes through a drop file; kit_init converts it in place in the control block.
TEST(Init, ALocalCallersUtf8NameReachesTheDoorInCp437) {
  TestCall call;
  call.local(utf8_name.c_str());  // typed at the sysop's UTF-8 terminal
  EXPECT_EQ(std::string(after_init(call).caller_name), cp437_name);
}

// DOOR32.SYS has no line for the sysop, so the name comes from the DORINFO1.DEF beside it or from
// SysopName. In the second round DORINFO1.DEF names SAM SYSOP, which the configuration must
// override.
TEST(Init, AUtf8SysopNameStillMatchesTheSysopsUtf8Name) {
  for (bool in_config : {false, true}) {
    TestCall call;
    call.dir.write(
        "DOOR32.SYS",
        lines_of({"0", "-1", "38400", "X", "1", utf8_name, "BJ", "10", "30", "1", "1"}, "\n"));
    call.dir.write("DORINFO1.DEF",
                   lines_of({"BBS", in_config ? "SAM" : "Björn", in_config ? "SYSOP" : "Åkesson",
                             "COM1", "2400 BAUD,N,8,1", "0", "X", "Y", "P", "1", "5", "4"}));
    if (in_config) call.config("SysopName " + utf8_name + "\n");
    DoorControl seen = after_init(call);
    EXPECT_EQ(std::string(seen.sysop_name), cp437_name) << in_config;
    // Both names must end up in the same encoding, or a byte-by-byte comparison would not
    // recognise the sysop as the caller.
    EXPECT_STREQ(seen.sysop_name, seen.caller_name) << in_config;
  }
}

}  // namespace
