/*
 * Checks talldoor at three levels: the names made from its argument, the edit as a plain text
 * function, and whole runs of run_talldoor on files. door_sys_lines and with_line_35 build both
 * input and expected text, so the two must be given the same line end. DoorDir gives a run its own
 * directory and captures the screen; those tests check the exit code together with the text shown
 * or the files left.
 */
#include "talldoor/door_sys_edit.h"

#include <gtest/gtest.h>

#include "platform/dos_dir.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// Lines 1..count of a drop file, line 35 being the sysop's name.
std::string door_sys_lines(int count, const std::string& line_end = "\n") {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += (n == DoorSysSysopLine ? std::string("SYSOP") : "Line " + std::to_string(n)) + line_end;
  }
  return text;
}

std::string with_line_35(std::string text, const std::string& line_35,
                         const std::string& line_end = "\n") {
  std::size_t start = 0;
  for (int n = 1; n < DoorSysSysopLine; ++n) start = text.find(line_end, start) + line_end.size();
  std::size_t end = text.find(line_end, start);
  return text.replace(start, end - start, line_35);
}

// Whatever extension is given is replaced, so DOOR.TXT still means DOOR.SYS, and the new ending is
// upper case even after a lower case base.
TEST(DoorSysNames, FileIsAlwaysTheBaseWithSysAndTmp) {
  const std::pair<const char*, const char*> cases[] = {
      {"DOOR.SYS", "DOOR"},
      {"DOOR.TXT", "DOOR"},
      {"DOOR", "DOOR"},
      {"C:\\WC30\\WCWORK\\NODE1\\DOOR.SYS", "C:\\WC30\\WCWORK\\NODE1\\DOOR"},
      {"../node.1/door.sys", "../node.1/door"},  // a point in a directory is no extension
  };
  for (const auto& [argument, base] : cases) {
    DoorSysNames names = door_sys_names(argument);
    EXPECT_EQ(names.door_sys, std::string(base) + ".SYS") << argument;
    EXPECT_EQ(names.temp_file, std::string(base) + ".TMP") << argument;
  }
}

TEST(DoorSysEdit, AppendsToLine35AndKeepsAtMost52Lines) {
  const std::string long_35(100, 'x');
  struct Case {
    const char* name;
    std::string old_text;
    std::string new_text;
    int lines;
  };
  const Case cases[] = {
      {"52 lines", door_sys_lines(52), with_line_35(door_sys_lines(52), "SYSOP Vantor"), 52},
      {"60 lines are cut to 52", door_sys_lines(60),
       with_line_35(door_sys_lines(52), "SYSOP Vantor"), 52},
      {"40 lines", door_sys_lines(40), with_line_35(door_sys_lines(40), "SYSOP Vantor"), 40},
      {"34 lines: no line 35", door_sys_lines(34), door_sys_lines(34), 34},
      {"last line without a line end is copied, not counted", door_sys_lines(40) + "Tail",
       with_line_35(door_sys_lines(40), "SYSOP Vantor") + "Tail", 40},
      {"a line 35 of 100 characters", with_line_35(door_sys_lines(52), long_35),
       with_line_35(door_sys_lines(52), long_35 + " Vantor"), 52},
      {"an empty file", "", "", 0},
  };
  for (const Case& c : cases) {
    DoorSysEdit edit = edit_door_sys(c.old_text, "Vantor");
    EXPECT_EQ(edit.text, c.new_text) << c.name;
    EXPECT_EQ(edit.lines, c.lines) << c.name;
  }
  // Nothing tells a second run that the string is already there.
  DoorSysEdit twice = edit_door_sys(edit_door_sys(door_sys_lines(52), "Vantor").text, "Vantor");
  EXPECT_EQ(twice.text, with_line_35(door_sys_lines(52), "SYSOP Vantor Vantor"));
}

struct DoorDir {
  TestTempDir dir;
  // The working directory belongs to the whole process, so it is changed for the run alone and
  // then put back. Relative names such as DOOR.SYS are looked up in dir meanwhile.
  int run(const std::vector<std::string>& args, std::string& out) {
    std::string before = dos_current_directory();
    EXPECT_EQ(dos_change_directory(dir.path), DosStatus::ok);
    ToolConsole console = console_capture();
    int exit_code = run_talldoor(console, args);
    dos_change_directory(before);
    out = console.captured;
    return exit_code;
  }
};

TEST(Talldoor, RewritesTheDropFileOnDiskInDosText) {
  DoorDir door;
  // The edit works on "\n" while the file holds "\r\n": line ends are converted on reading and
  // again on writing, so the added string lands before the "\r".
  door.dir.write("DOOR.SYS", door_sys_lines(52, "\r\n"));
  std::string out;
  // door.txt becomes door.SYS, and DOOR.SYS is found although the letter case differs. The message
  // shows the argument in upper case, not the name of the file edited.
  EXPECT_EQ(door.run({"talldoor", "door.txt", "Vantor"}, out), door_sys_exit_completed);
  EXPECT_EQ(door.dir.read("DOOR.SYS"),
            with_line_35(door_sys_lines(52, "\r\n"), "SYSOP Vantor", "\r\n"));
  EXPECT_FALSE(dos_file_exists(door.dir / "DOOR.TMP"));
  std::size_t reading = out.find("\n\r \u25a0 Reading File DOOR.TXT");
  ASSERT_NE(reading, std::string::npos) << out;
  EXPECT_EQ(out.substr(reading),
            "\n\r \u25a0 Reading File DOOR.TXT\n\r \u25a0 Process Completed\n\r\n\r");
  // rfind limited to position 0 is a prefix test: the banner must open the output.
  EXPECT_EQ(out.rfind("\n\r       TALLDOOR - Door.sys modifier.", 0), 0u);
}

TEST(Talldoor, AShortFileIsRewrittenAndReported) {
  DoorDir door;
  door.dir.write("DOOR.SYS", door_sys_lines(40, "\r\n"));
  std::string out;
  EXPECT_EQ(door.run({"talldoor", "DOOR.SYS", "Vantor"}, out), door_sys_exit_short_file);
  EXPECT_EQ(door.dir.read("DOOR.SYS"),
            with_line_35(door_sys_lines(40, "\r\n"), "SYSOP Vantor", "\r\n"));
  EXPECT_NE(out.find("\n\r \u25a0 Incorrect DOOR.SYS file format. only 40 line(s) read\n\r\n\r"),
            std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos) << "no bell off a terminal";
}

TEST(Talldoor, MissingFileAndTakenTemporaryNameChangeNothing) {
  DoorDir door;
  std::string out;
  // There is no node1 directory, so the rename to the temporary name fails before anything is
  // created.
  EXPECT_EQ(door.run({"talldoor", "node1/door.sys", "Vantor"}, out),
            door_sys_exit_not_found_or_not_creatable);
  EXPECT_NE(out.find("\n\r \u25a0 Unable to locate file \"NODE1/DOOR.SYS\"\n\r\n\r"),
            std::string::npos);
  EXPECT_FALSE(dos_file_exists(door.dir / "node1/door.sys"));

  // An earlier run's DOOR.TMP must not be read in place of DOOR.SYS, and may
  // be the only copy of the drop file: both stay as they are.
  door.dir.write("DOOR.SYS", door_sys_lines(52));
  door.dir.write("DOOR.TMP", "an older drop file\n");
  // The temporary name is checked before DOOR.SYS is renamed, which is why both files keep their
  // content.
  EXPECT_EQ(door.run({"talldoor", "DOOR.SYS", "Vantor"}, out), door_sys_exit_temp_file_left);
  EXPECT_EQ(door.dir.read("DOOR.SYS"), door_sys_lines(52));
  EXPECT_EQ(door.dir.read("DOOR.TMP"), "an older drop file\n");
}

TEST(Talldoor, ABaseOfMoreThan61CharactersIsUsedWhole) {
  DoorDir door;
  const std::string node = "wildcat/work/node-number-one-of-the-board-" + std::string(30, 'n');
  std::filesystem::create_directories(door.dir / node);
  door.dir.write(node + "/DOOR.SYS", door_sys_lines(52, "\r\n"));
  std::string out;
  // The directory is 72 characters and "/DOOR" adds 5, so the base has 77; cut at 61 it would not
  // lead to this file.
  ASSERT_GT(node.size() + 5, 61u);
  EXPECT_EQ(door.run({"talldoor", node + "/DOOR.SYS", "Vantor"}, out), door_sys_exit_completed);
  EXPECT_EQ(door.dir.read(node + "/DOOR.SYS"),
            with_line_35(door_sys_lines(52, "\r\n"), "SYSOP Vantor", "\r\n"));
}

TEST(Talldoor, AnyOtherNumberOfArgumentsShowsTheUsage) {
  // The program's name counts as an argument, so the sizes tried are 1, 2 and 4, around the
  // accepted 3.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"TALLDOOR"},
                                               {"TALLDOOR", "DOOR.SYS"},
                                               {"TALLDOOR", "DOOR.SYS", "Vantor", "Extra"}}) {
    DoorDir door;
    door.dir.write("DOOR.SYS", door_sys_lines(52));
    std::string out;
    EXPECT_EQ(door.run(args, out), door_sys_exit_usage) << args.size();
    EXPECT_EQ(door.dir.read("DOOR.SYS"), door_sys_lines(52));
    std::size_t usage = out.find("\n\r Usage... \n\r");
    ASSERT_NE(usage, std::string::npos);
    EXPECT_EQ(out.substr(usage),
              "\n\r Usage... \n\r"
              "\n\r      TALLDOOR [Path\\]DOOR.SYS [String]\n\r"
              "\n\rExample1: TALLDOOR C:\\WC30\\WCWORK\\NODE1\\DOOR.SYS Vantor"
              "\n\rExample2: TALLDOOR DOOR.SYS Vantor"
              "\n\r\n\r");
  }
}

}  // namespace
