/*
 * Checks the database chooser against scratch directories, driving it through a scripted console
 * and comparing what it leaves behind: the chosen path, the exit code and the screens. A typical
 * test creates its files, enters the directory with InDirectory, queues lines and keys in a
 * Session, then calls choose_database or run_editor. The input must be queued before that call,
 * because the call returns when a file is chosen or the editor ends. Snapshots are indexed by
 * console wait, so snapshots[i] is the screen at waits[i]. The two string helpers, join_directory
 * and selection_number, are checked directly from tables.
 */
#include "editor/database_chooser.h"

#include <filesystem>

#include "editor/startup.h"
#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

// Runs a test inside a directory and goes back afterwards.
class InDirectory {
 public:
  // The old directory is captured in the initializer list, before the body changes it; the other
  // order would save the new one. Tests declare the guard after their ScratchDir, so it is
  // destroyed first and the process has left the directory when the ScratchDir goes.
  explicit InDirectory(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// The content is all zeros because the chooser's scan looks at a file's size and never opens it.
void make_file(const std::string& path, std::size_t size) {
  write_bytes(path, Bytes(size, 0));
}

// Builds one list cell of 22 columns: five for the bracketed number, a blank, the name padded to
// 12, and a gap of four. The name must have at most 12 characters, since 12 - name.size() is
// unsigned and would wrap to a huge count. Longer names are passed in their cut form.
std::string entry(int k, const std::string& name) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", k);
  return std::string("[") + number + "] " + name + std::string(12 - name.size(), ' ') + "    ";
}

const std::string menu_row = " [D] for new directory      [Q] to quit      [N] New Database";

// "C:" has no backslash of its own but counts as DOS style through its colon, so it gets one.
// "data" has neither sign and gets a slash.
TEST(DatabaseChooser, JoinsWithOneSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\BBS", "C:\\BBS\\Poll.QST"},  {"C:\\", "C:\\Poll.QST"},           {"C:", "C:\\Poll.QST"},
      {"/srv/bbs", "/srv/bbs/Poll.QST"}, {"/srv/bbs/", "/srv/bbs/Poll.QST"}, {"/", "/Poll.QST"},
      {"data", "data/Poll.QST"},
  };
  for (const auto& [directory, path] : cases)
    EXPECT_EQ(join_directory(directory, "Poll.QST"), path) << directory;
}

// The lines that give 0 or less matter as much as the others: the list is numbered from 1, so the
// chooser treats them as invalid selections.
TEST(DatabaseChooser, SelectionNumberReadsLikeAtoi) {
  const std::pair<std::string, int> cases[] = {
      {"2x", 2},   {"0", 0},  {"-1", -1},    {"", 0},
      {"  +7", 7}, {"x2", 0}, {" 12 3", 12}, {"99999", 99999},
  };
  for (const auto& [line, number] : cases) EXPECT_EQ(selection_number(line), number) << line;
}

// With records of 613 bytes, 0 and 1226 are whole multiples and are listed, whatever the
// extension, while 614 leaves a remainder of 1. SUB.QST is a directory and must not appear
// although its name would fit.
TEST(DatabaseChooser, ListsEveryFileOfWholeRecordsWhateverItsName) {
  ScratchDir dir;
  make_file(dir.file("EMPTY.QST"), 0);
  make_file(dir.file("TEXT.TXT"), 1226);
  make_file(dir.file("ODD.QST"), 614);
  std::filesystem::create_directory(dir.file("SUB.QST"));
  InDirectory in(dir.path());
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  s.console.add_line("q");
  choose_database(s.editor);
  EXPECT_EQ(s.editor.exit_code, exit_normal);
  EXPECT_EQ(s.editor.database_path, "");

  const TextScreen& prompt = s.last();
  EXPECT_EQ(body_row(prompt, 1), " Current Directory - " + dir.path());
  EXPECT_EQ(body_attr(prompt, 2, 1), attr(pc_black, pc_white));
  // The label " Current Directory - " takes 21 columns, so the path starts in column 22.
  EXPECT_EQ(body_attr(prompt, 22, 1), attr(pc_black, pc_light_green));
  std::string row3 = " " + entry(1, "EMPTY.QST") + entry(2, "TEXT.TXT");
  // The last cell ends in padding, and body_row gives the row without its trailing blanks, so the
  // expected text is trimmed as well.
  row3.erase(row3.find_last_not_of(' ') + 1);
  EXPECT_EQ(body_row(prompt, 3), row3);
  EXPECT_EQ(body_attr(prompt, 2, 3), attr(pc_black, pc_white));
  EXPECT_EQ(body_attr(prompt, 3, 3), attr(pc_black, pc_yellow));
  // Column 1 is the indent, 2 to 6 hold "[001]" and 7 is a blank, so the name begins in column 8.
  EXPECT_EQ(body_attr(prompt, 8, 3), attr(pc_black, pc_light_blue));
  EXPECT_EQ(body_row(prompt, 5), menu_row);
  EXPECT_EQ(body_attr(prompt, 3, 5), attr(pc_black, pc_yellow));
  EXPECT_EQ(body_attr(prompt, 6, 5), attr(pc_black, pc_light_blue));
  EXPECT_EQ(body_row(prompt, 7), " Select >");
  EXPECT_EQ(body_attr(prompt, 2, 7), attr(pc_black, pc_light_cyan));
  // " Select > " is ten characters long, which leaves the cursor in column 11.
  EXPECT_EQ(screen_where_x(prompt), 11);
  EXPECT_EQ(screen_where_y(prompt), 7);
  EXPECT_EQ(prompt.cursor, CursorShape::underline);
}

// The names sit on both sides of the limit: "Exactly12.QS" has 12 characters and stays whole,
// "Longer13.QST1" has 13 and is cut to 11 plus "~". Choosing 1 must still give the full name, as
// the path is built from the stored name and not from the listed one.
TEST(DatabaseChooser, LongNamesAreListedCutAndChosenWhole) {
  ScratchDir dir;
  const std::string long_name = "Autumn Meeting Agenda 2026.QST";
  make_file(dir.file(long_name), 613);
  make_file(dir.file("B.QST"), 0);
  make_file(dir.file("Exactly12.QS"), 0);
  make_file(dir.file("Longer13.QST1"), 0);
  InDirectory in(dir.path());
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  s.console.add_line("1");
  choose_database(s.editor);
  EXPECT_EQ(s.editor.database_path, dir.file(long_name));
  const TextScreen& prompt = s.last();
  // Taking 18 of the 22 columns drops the four-blank gap after the row's last cell.
  EXPECT_EQ(body_row(prompt, 3), " " + entry(1, "Autumn Meet~") + entry(2, "B.QST") +
                                     entry(3, "Exactly12.QS").substr(0, 18));
  EXPECT_EQ(body_row(prompt, 4), " " + entry(4, "Longer13.QS~").substr(0, 18));
  // Three cells fill a row, so the fourth name goes to row 4 and pushes the menu down to row 6.
  EXPECT_EQ(body_row(prompt, 6), menu_row);
}

TEST(DatabaseChooser, FortyNamesAtMostAndOtherSelectionsAreInvalid) {
  ScratchDir dir;
  for (int i = 1; i <= 45; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.QST", i);
    make_file(dir.file(name), 613 * (i % 3));
  }
  InDirectory in(dir.path());
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  // The empty line and "x2" both read as 0, so they fail the same range check as "0" and "-1".
  for (const char* line : {"41", "0", "-1", "", "x2"}) s.console.add_line(line);
  s.console.add_line("40");
  choose_database(s.editor);
  EXPECT_FALSE(s.editor.ended());
  EXPECT_EQ(s.editor.database_path, dir.path() + "/F40.QST");

  const TextScreen& first = s.snapshots.front();
  std::string row16 = " " + entry(40, "F40.QST");
  row16.erase(row16.find_last_not_of(' ') + 1);
  // Names 1 to 39 fill 13 rows, 3 to 15, and the fortieth stands alone on row 16. The menu follows
  // on 18 and the prompt on 20.
  EXPECT_EQ(body_row(first, 16), row16);
  EXPECT_EQ(body_row(first, 18), menu_row);
  EXPECT_EQ(body_row(first, 20), " Select >");
  // Five invalid lines: the box each time, then the prompt as it was, the
  // typed text erased and the list not scrolled by the line's echo.
  int pauses = 0;
  for (std::size_t i = 0; i < s.console.waits.size(); ++i) {
    if (s.console.waits[i].kind == FakeConsole::Wait::pause) {
      ++pauses;
      EXPECT_EQ(body_text(s.snapshots[i], 35, 10, 11), "Invalid Key");
      EXPECT_EQ(s.console.waits[i].milliseconds, 500);
    } else {
      EXPECT_EQ(s.snapshots[i].cells, first.cells) << "wait " << i;
      EXPECT_EQ(screen_where_y(s.snapshots[i]), 20);
    }
  }
  EXPECT_EQ(pauses, 5);
}

TEST(DatabaseChooser, SelectionLinesAndTheNewDatabaseBox) {
  ScratchDir dir;
  make_file(dir.file("A.QST"), 0);
  make_file(dir.file("B.QST"), 613);
  InDirectory in(dir.path());
  struct LineCase {
    const char* line;
    const char* path;  // chosen, or "" when the editor ended with code 0
  };
  // A command is recognised by its first letter alone, so "quit" works like "Q". In "2x" the
  // number ends at the first character that is no digit.
  const LineCase cases[] = {
      {"2x", "/B.QST"},
      {"quit", ""},
      {"Q", ""},
      {"000012", "/A.QST"},  // five characters are read: 00001
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    Session s;
    screen_set_window(s.editor.screen(), body_window);
    s.console.add_line(c.line);
    choose_database(s.editor);
    if (*c.path) {
      EXPECT_EQ(s.editor.database_path, dir.path() + c.path);
      EXPECT_FALSE(s.editor.ended());
    } else {
      EXPECT_EQ(s.editor.exit_code, exit_normal);
    }
  }

  // "new" opens the name box; Esc in it puts the prompt back as it was.
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  s.console.add_line("new");
  add_script(s.console, "pol{esc}");
  s.console.add_line("n");
  add_script(s.console, "my poll{enter}");
  choose_database(s.editor);
  // The name box capitalises each word of "my poll", and the chooser adds the extension.
  EXPECT_EQ(s.editor.database_path, dir.path() + "/My Poll.QST");
  ASSERT_GE(s.snapshots.size(), 3u);
  // Snapshot 0 is the selection prompt and 1 the freshly opened box; 2 to 4 follow the letters p,
  // o and l.
  const TextScreen& prompt = s.snapshots[0];
  const TextScreen& box = s.snapshots[1];
  EXPECT_EQ(body_text(box, 25, 6, 25), "\311\315[ New Database Name ]\315\273");
  EXPECT_EQ(body_text(box, 25, 7, 25), "\272" + std::string(23, ' ') + "\272");
  // The frame has its top on row 6 and four inner rows, 7 to 10, so the bottom edge is on row 11.
  EXPECT_EQ(body_text(box, 25, 11, 25), "\310" + std::string(23, '\315') + "\274");
  EXPECT_EQ(body_attr(box, 25, 6), attr(pc_black, pc_light_cyan));
  EXPECT_EQ(body_text(box, 27, 8, 21), "Please enter the Name");
  EXPECT_EQ(body_attr(box, 27, 8), attr(pc_black, pc_white));
  EXPECT_EQ(body_text(box, 28, 9, 2), "> ");
  EXPECT_EQ(body_attr(box, 28, 9), attr(pc_black, pc_yellow));
  EXPECT_EQ(screen_where_x(box), 30);
  EXPECT_EQ(screen_where_y(box), 9);
  // The frame covers columns 25 to 49; its shadow falls on the next one, starting a row below the
  // top.
  EXPECT_EQ(body_attr(box, 50, 7), pc_dark_grey) << "shadow";
  EXPECT_EQ(body_text(prompt, 11, 7, 3), "   ") << "nothing typed at the prompt yet";
  const TextScreen& back = s.snapshots[5];  // after p, o, l and Esc
  EXPECT_EQ(s.console.waits[5].kind, FakeConsole::Wait::line);
  EXPECT_EQ(back.cells, prompt.cells);
}

TEST(DatabaseChooser, ChangeDirectoryBoxStartsANewPass) {
  ScratchDir dir;
  ScratchDir other;
  make_file(other.file("VOTE.QST"), 1226);
  InDirectory in(dir.path());
  Session s;
  screen_set_window(s.editor.screen(), body_window);
  s.console.add_line("d");
  add_script(s.console, other.path() + "\r");
  s.console.add_line("1");
  choose_database(s.editor);
  // Typed names are capitalised as names; the directory is still found.
  std::string typed = other.path();
  for (std::size_t i = 1; i < typed.size(); ++i)
    typed[i] = static_cast<char>(std::tolower(typed[i]));
  // The path keeps the directory as it was typed and capitalised, not as the file system spells
  // it, so the expected text is lowered in the same way.
  EXPECT_EQ(s.editor.database_path, typed + "/VOTE.QST");

  const TextScreen& empty_dir = s.snapshots[0];
  EXPECT_EQ(body_row(empty_dir, 3), "");
  // The message begins with two line ends of its own, which move it from row 2 to row 4 and leave
  // row 3 empty.
  EXPECT_EQ(body_row(empty_dir, 4), " No Tallybox format database file found!");
  EXPECT_EQ(body_attr(empty_dir, 2, 4), attr(pc_black, pc_red));
  EXPECT_EQ(body_row(empty_dir, 8), menu_row);
  const TextScreen& box = s.snapshots[1];
  EXPECT_EQ(body_text(box, 13, 8, 54), "\311" + std::string(17, '\315') + "[ Change Directory ]" +
                                           std::string(15, '\315') + "\273");
  EXPECT_EQ(body_text(box, 13, 13, 54), "\310" + std::string(52, '\315') + "\274");
  EXPECT_EQ(body_text(box, 15, 10, 30), "Please enter the new directory");
  EXPECT_EQ(body_text(box, 16, 11, 2), "> ");
  EXPECT_EQ(screen_where_x(box), 18);
  EXPECT_EQ(screen_where_y(box), 11);
  // The bottom edge is on row 13 and the right edge in column 66, so this cell is the shadow's
  // corner.
  EXPECT_EQ(body_attr(box, 67, 14), pc_dark_grey) << "shadow";
  const TextScreen& listed = s.last();
  EXPECT_EQ(body_row(listed, 1), " Current Directory - " + typed);
  EXPECT_TRUE(body_row(listed, 3).starts_with(" [001] VOTE.QST"));
}

// The new-database choice only joins a path and does not look for the directory, which lets the
// DOS cases run where no such drive exists.
TEST(DatabaseChooser, DosAndRootDirectoriesGetOneSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"c:\\bbs", "C:\\bbs\\Poll.QST"},  // no such directory here: an empty list
      {"c:\\", "C:\\Poll.QST"},
      {"/", "/Poll.QST"},
  };
  for (const auto& [typed, path] : cases) {
    SCOPED_TRACE(typed);
    Session s;
    screen_set_window(s.editor.screen(), body_window);
    s.console.add_line("D");
    add_script(s.console, std::string(typed) + "\r");
    s.console.add_line("N");
    add_script(s.console, "poll\r");
    choose_database(s.editor);
    EXPECT_EQ(s.editor.database_path, path);
  }
}

TEST(DatabaseChooser, WithNoneOrTwoArgumentsTheChooserPicksTheFile) {
  ScratchDir dir;
  write_bytes(dir.file("POLL.QST"), booth_bytes({make_record("Chosen?", {"Yes"})}));
  InDirectory in(dir.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"X.QST", "Y.QST"}}) {
    SCOPED_TRACE(args.size());
    Session s;
    s.console.add_line("1");
    add_script(s.console, "{f10}");
    EXPECT_EQ(run_editor(s.editor, args), exit_normal);
    EXPECT_EQ(body_row(s.last(), 1), "  Question: Chosen?");
    EXPECT_FALSE(std::filesystem::exists(dir.file("X.QST")));
  }
  // A directory with a long name is no command-line argument: the chooser's
  // path passes the 84 characters of old.
  const std::string deep = dir.file(std::string(90, 'd'));
  std::filesystem::create_directory(deep);
  write_bytes(deep + "/DEEP.QST", booth_bytes({make_record("Deep?", {"Yes"})}));
  {
    InDirectory in_deep(deep);
    Session s;
    s.console.add_line("1");
    add_script(s.console, "{f10}");
    EXPECT_EQ(run_editor(s.editor, {}), exit_normal);
    // Guards against a length limit on the chosen path: the directory's own name already has 90
    // characters.
    EXPECT_GT(s.editor.database_path.size(), 84u);
    EXPECT_EQ(body_row(s.last(), 1), "  Question: Deep?");
  }
}

// Covers an interrupt at both places the chooser waits for text: the selection line, where
// read_selection fails, and a name box, where the ended editor makes pass stop before it uses the
// answer.
TEST(DatabaseChooser, CtrlCAtThePromptOrInANameBoxEndsWithCode2AndACleanScreen) {
  ScratchDir dir;
  write_bytes(dir.file("POLL.QST"), {});
  InDirectory in(dir.path());
  struct InterruptCase {
    const char* name;
    std::vector<std::string> lines_before;  // entered before the interrupt
    const char* keys;                       // typed in a box the lines opened
    bool interrupt_line;                    // Ctrl-C at the "Select >" line
  };
  const InterruptCase cases[] = {
      {"at the first prompt", {}, "", true},
      {"after an invalid selection", {"7"}, " ", true},  // the Invalid Key box takes a key
      {"after Esc in the name box", {"n"}, "ab{esc}", true},
      {"in the name box", {"n"}, "ab{ctrlc}", false},
      {"in the directory box", {"d"}, "/tm{ctrlc}", false},
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    for (const std::string& line : c.lines_before) s.console.add_line(line);
    add_script(s.console, c.keys);
    if (c.interrupt_line) s.console.add_line_interrupt();
    s.console.add_line("1");  // never read: the editor has ended
    EXPECT_EQ(run_editor(s.editor, {}), exit_broken_off);
    // The one line left is the queued "1", which shows that no further selection was read after
    // the interrupt.
    EXPECT_EQ(s.console.lines_left(), 1u);
    for (int y = 1; y <= 25; ++y)
      EXPECT_EQ(screen_text(s.editor.screen(), 1, y, 80), std::string(80, ' ')) << y;
    EXPECT_EQ(s.editor.screen().cursor, CursorShape::underline);
    // POLL.QST is still the only entry, so a half-typed database name has left no file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

}  // namespace
