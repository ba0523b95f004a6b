/*
 * Runs the editor's start on a scripted console over files in a scratch directory and checks exit
 * codes, screens, sysop_note and the bytes left on disk. The console's waits and the session's
 * snapshots share one index, so a test can pick the screen as it stood at a given pause or key
 * wait. Two tests also open the booth file from outside, to check that the editor holds it while
 * running and waits when another holder is in the way.
 */
#include "editor/startup.h"

#include "editor/testing/editor_fixtures.h"
#include "platform/dos_file.h"

namespace {

using namespace editor_test;

// The record the new-record template makes when every field is left empty.
BoothRecord template_record() {
  BoothRecord record;
  set_field_text(record.creator, "SYSOP");
  record.created = 1700000000;  // the test clock of Session
  return record;
}

// One Enter for the question and one for each of the fifteen answers. The parentheses matter: with
// braces this would be a string of two characters, code 16 and a carriage return.
const std::string sixteen_enters(16 * 1, '\r');

TEST(Startup, MissingFileIsCreatedAndTheNewRecordTemplateFollows) {
  ScratchDir dir;
  const std::string path = dir.file("NEWPOLL.QST");
  Session s;
  add_script(s.console, sixteen_enters + "{f10}");  // the template, then save
  add_script(s.console, "{f10}");                   // leave the browse screen
  int code = run_editor(s.editor, {path});
  EXPECT_EQ(code, exit_normal);

  // The first pause follows "NO RECORD FOUND", the second the template line.
  std::vector<const TextScreen*> pauses;
  // Waits for keys and for time are logged together, so the kind is checked to keep the timed
  // pauses alone.
  for (std::size_t i = 0; i < s.console.waits.size(); ++i)
    if (s.console.waits[i].kind == FakeConsole::Wait::pause) {
      EXPECT_EQ(s.console.waits[i].milliseconds, 1000);
      pauses.push_back(&s.snapshots[i]);
    }
  ASSERT_EQ(pauses.size(), 2u);
  const TextScreen& start = *pauses[1];
  EXPECT_EQ(body_row(start, 2), " WARNING:  Database \"" + path + "\" not found.");
  EXPECT_EQ(body_attr(start, 2, 2), attr(pc_black, pc_light_red));
  EXPECT_EQ(body_attr(start, 12, 2), attr(pc_black, pc_white));
  EXPECT_EQ(body_row(start, 4), " Creating new database ...");
  EXPECT_EQ(body_row(start, 5), "Scanning database \262\262\261\260\260");
  EXPECT_EQ(body_row(start, 6), " \376 NO RECORD FOUND");
  EXPECT_EQ(body_row(start, 8), " \376 Loading New Record template");
  EXPECT_EQ(start.cursor, CursorShape::hidden);

  // Then the new-record input, on the record screen, with its key bar.
  const TextScreen& input = s.snapshots[2];  // the first key wait after the pauses
  EXPECT_EQ(screen_text(input, 1, 24, 79).find("Editor in NEW RECORD INPUT mode"), 21u);
  EXPECT_EQ(body_text(input, 1, 1, 12), "  Question: ");
  EXPECT_EQ(body_attr(input, 13, 1), attr(pc_magenta, pc_yellow));
  EXPECT_EQ(body_text(input, 13, 19, 5), "SYSOP");

  EXPECT_EQ(read_bytes(path), booth_bytes({template_record()}));
  EXPECT_EQ(s.editor.record_count, 1);
}

TEST(Startup, CountsWholeRecordsAndDrawsTheProgressBarByParity) {
  struct CountCase {
    std::size_t bytes;
    int records;
    const char* bar;
  };
  // A record takes 613 bytes: 1300 = 2 * 613 + 74 gives two records and the light blue end first,
  // 1839 = 3 * 613 gives three and the reversed bar.
  const CountCase cases[] = {
      {0, 0, "\262\262\261\260\260"},
      {613, 1, "\260\260\261\262\262"},
      {1300, 2, "\262\262\261\260\260"},  // the last 74 bytes are no record
      {1839, 3, "\260\260\261\262\262"},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    ScratchDir dir;
    Bytes bytes = booth_bytes(std::vector<BoothRecord>(c.bytes / 613, make_record("Q", {"a"})));
    bytes.resize(c.bytes, 0x41);
    write_bytes(dir.file("A.QST"), bytes);
    Session s;
    // open_database clears and writes in the current window. run_editor is not used here, so the
    // test has to set the body window itself.
    screen_set_window(s.editor.screen(), body_window);
    s.editor.database_path = dir.file("A.QST");
    ASSERT_TRUE(open_database(s.editor));
    EXPECT_EQ(s.editor.record_count, c.records);
    const TextScreen& screen = s.editor.screen();
    EXPECT_EQ(body_row(screen, 2), std::string("Scanning database ") + c.bar);
    // Light blue on the double-shaded end, yellow on the light end.
    const std::uint8_t blue = attr(pc_black, pc_light_blue), yellow = attr(pc_black, pc_yellow);
    const bool even = c.records % 2 == 0;
    // "Scanning database " takes 18 columns, so the bar fills 19 to 23: one pair at 19, the single
    // middle character at 21, the other pair up to 23.
    EXPECT_EQ(body_attr(screen, 19, 2), even ? blue : yellow);
    EXPECT_EQ(body_attr(screen, 21, 2), attr(pc_black, pc_light_red));
    EXPECT_EQ(body_attr(screen, 23, 2), even ? yellow : blue);
    s.editor.booth_file.reset();
    EXPECT_EQ(read_bytes(dir.file("A.QST")), bytes) << "counting changes nothing";
  }
}

TEST(Startup, FileThatCannotBeOpenedOrCreatedEndsWithCode3AfterAKey) {
  ScratchDir dir;
  struct FailCase {
    const char* name;
    std::string path;
    bool warning;  // the file looked missing, so creating it was tried
  };
  // Makes the directory path 84 - 6 = 78 characters long. "/P.QST" then brings the whole path to
  // exactly 84, "/P1.QST" to 85, and the name of 200 letters to 283.
  std::string long_dir = dir.path() + "/" + std::string(84 - dir.path().size() - 1 - 6, 'd');
  std::filesystem::create_directory(long_dir);
  const std::string read_only = dir.file("ro");
  std::filesystem::create_directory(read_only);
  // With search permission but no write permission the lookup finds no file, so the editor tries
  // to create one and is refused there.
  std::filesystem::permissions(
      read_only, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes into any directory
  struct FailCaseWithReason {
    FailCase what;
    const char* reason;
  };
  std::vector<FailCaseWithReason> cases = {
      {{"a missing directory", dir.file("nowhere/POLL.QST"), true}, "No such file or directory"},
      {{"a name longer than the system allows", dir.file(std::string(300, 'p') + ".QST"), false},
       "File name too long"},
  };
  if (!root) {
    cases.push_back(
        {{"a read-only directory", read_only + "/POLL.QST", true}, "Permission denied"});
  }
  for (const FailCaseWithReason& with_reason : cases) {
    const FailCase& c = with_reason.what;
    SCOPED_TRACE(c.name);
    Session s;
    // F1 is sent as two codes. If the error screen took just the first, the second would be left
    // over along with x, and two keys would remain instead of one.
    add_script(s.console, "{f1}x");
    EXPECT_EQ(run_editor(s.editor, {c.path}), exit_no_file);
    EXPECT_EQ(s.console.keys_left(), 1u) << "one whole key is read";
    const TextScreen& shown = s.last();
    // The messages begin on row 2. After a missing file the warning is on row 2, a blank row
    // follows, "Creating new database" is on row 4 and the error on row 5.
    int row = c.warning ? 5 : 2;
    EXPECT_EQ(body_row(shown, row), " ERROR: Unable to creat new record, press [Anykey] to exit");
    EXPECT_EQ(body_attr(shown, 2, row), attr(pc_black, pc_light_red) | pc_blink);
    EXPECT_EQ(body_attr(shown, 10, row), attr(pc_black, pc_white));
    EXPECT_EQ(body_row(shown, 2).starts_with(" WARNING: "), c.warning);
    EXPECT_NE(::access(c.path.c_str(), F_OK), 0);
    const std::string operation = c.warning ? "cannot create \"" : "cannot open \"";
    // A match at position 0 makes this a test of the start of the text; the system's reason is
    // looked for separately.
    EXPECT_EQ(s.editor.sysop_note.rfind(operation + c.path + "\": ", 0), 0u) << s.editor.sysop_note;
    EXPECT_NE(s.editor.sysop_note.find(with_reason.reason), std::string::npos)
        << s.editor.sysop_note;
  }
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
  // Paths past the 84 characters of old are taken whole.
  for (const std::string& path : {long_dir + "/P.QST", long_dir + "/P1.QST",
                                  long_dir + "/" + std::string(200, 'q') + ".QST"}) {
    Session s;
    // F9 drops the new record and F10 leaves the browse screen. The file exists all the same,
    // because it is created before any record is typed.
    add_script(s.console, sixteen_enters + "{f9}{f10}");
    EXPECT_EQ(run_editor(s.editor, {path}), exit_normal);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST(Startup, TheBoothFileIsHeldForTheWholeRun) {
  ScratchDir dir;
  const std::string path = dir.file("HELD.QST");
  write_bytes(path, booth_bytes({make_record("Held?", {"Yes", "No"})}));

  // While the editor runs, a door node's open is refused.
  Session s;
  std::vector<DosStatus> door_opens;
  // Tries to open the file at each wait of the editor, from the first screen to the last, so a
  // hold that was dropped in between would show up.
  s.console.on_wait = [&](const TextScreen&) {
    DosFile file;
    door_opens.push_back(dos_open(path, "r+b", file));
    dos_close(file);
  };
  add_script(s.console, "{pgdn}x{f10}");
  EXPECT_EQ(run_editor(s.editor, {path}), exit_normal);
  ASSERT_FALSE(door_opens.empty());
  for (DosStatus status : door_opens) EXPECT_EQ(status, DosStatus::access_denied);
  DosFile after;
  EXPECT_EQ(dos_open(path, "r+b", after), DosStatus::ok) << "released at the exit";
  dos_close(after);

  // And a file another program holds past the wait is not opened, nor
  // created anew.
  DosFile door;
  ASSERT_EQ(dos_open(path, "r+b", door), DosStatus::ok);
  // Set for this one run and removed after it, since later tests in the same process would inherit
  // it.
  setenv("TALLY_OPEN_WAIT", "1", 1);
  Session held;
  add_script(held.console, "x");
  EXPECT_EQ(run_editor(held.editor, {path}), exit_no_file);
  unsetenv("TALLY_OPEN_WAIT");
  // No warning on row 2 means that the held file was not mistaken for a missing one, which would
  // have led to creating it.
  EXPECT_FALSE(body_row(held.last(), 2).starts_with(" WARNING"));
  dos_close(door);
  EXPECT_EQ(read_bytes(path), booth_bytes({make_record("Held?", {"Yes", "No"})}));
}

TEST(Startup, ABoothFileHeldForAMomentIsWaitedForAsTheOtherToolsDo) {
  // A door or PACK holds the booth file for moments on a busy board: the
  // editor waits instead of giving up.
  ScratchDir dir;
  const std::string path = dir.file("BUSY.QST");
  write_bytes(path, booth_bytes({make_record("Busy?", {"Yes", "No"})}));
  DosFile door;
  ASSERT_EQ(dos_open(path, "r+b", door), DosStatus::ok);
  std::thread node([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    dos_close(door);
  });
  Session s;
  add_script(s.console, "{f10}");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_editor(s.editor, {path}), exit_normal);
  // The thread uses `door` by reference and must finish before that variable goes; destroying a
  // thread not yet joined would also end the program.
  node.join();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1300));
}

TEST(Startup, F10InTheBrowseScreenEndsWithACleanScreenAndTheCursorShown) {
  ScratchDir dir;
  const std::string path = dir.file("A.QST");
  write_bytes(path, booth_bytes({make_record("Q", {"a"})}));
  Session s;
  add_script(s.console, "{f10}");
  EXPECT_EQ(run_editor(s.editor, {path}), exit_normal);
  const TextScreen& screen = s.editor.screen();
  for (int y = 1; y <= 24; ++y) EXPECT_EQ(screen_text(screen, 1, y, 80), std::string(80, ' ')) << y;
  EXPECT_EQ(screen.cursor, CursorShape::underline);
  EXPECT_EQ(screen.attr, attr(pc_black, pc_white));
  // The frame as it stood in the browse screen.
  const TextScreen& browse = s.last();
  EXPECT_TRUE(screen_text(browse, 1, 1, 80).starts_with(" TallyEdit V2.00 - Tallybox format"));
  EXPECT_EQ(screen_cell(browse, 2, 1).attr, attr(pc_cyan, pc_yellow));
  EXPECT_EQ(screen_cell(browse, 21, 1).attr, attr(pc_cyan, pc_white));
  EXPECT_EQ(screen_cell(browse, 80, 2).attr >> 4, pc_cyan);
  EXPECT_EQ(screen_text(browse, 1, 24, 79),
            "    F1-HELP  F2-SEARCH  F10-EXIT  ENTER-EDIT  PGUP-PREV  PGDN-NEXT  INS-NEW    ");
  EXPECT_EQ(screen_cell(browse, 5, 24).attr, attr(pc_cyan, pc_light_red));
  EXPECT_EQ(screen_cell(browse, 8, 24).attr, attr(pc_cyan, pc_black));
  EXPECT_EQ(browse.cursor, CursorShape::hidden);
}

TEST(Startup, InputThatEndsAnywhereLeavesACleanScreenAndCode2) {
  // Wherever the keyboard goes away (a help page, a notice, a field, the
  // new-record input), the editor ends as at F10, only with code 2.
  for (const char* script :
       {"", "{f1}", "{pgup}", "{enter}", "{enter}{enter}", "{enter}{f1}", "{ins}", "{ins}\r\r"}) {
    // Each script runs dry at another wait: the empty one in the browse screen, "{enter}{enter}"
    // inside the question field, "{ins}\r\r" at the second answer of a new record.
    SCOPED_TRACE(script);
    ScratchDir dir;
    const std::string path = dir.file("A.QST");
    write_bytes(path, booth_bytes({make_record("Q", {"a"})}));
    Session s;
    add_script(s.console, script);
    EXPECT_EQ(run_editor(s.editor, {path}), exit_broken_off);
    for (int y = 1; y <= 24; ++y)
      EXPECT_EQ(screen_text(s.editor.screen(), 1, y, 80), std::string(80, ' ')) << y;
    EXPECT_EQ(s.editor.screen().cursor, CursorShape::underline);
    // Ending this way must not save: an edit or a new record that was still open is dropped.
    EXPECT_EQ(read_bytes(path), booth_bytes({make_record("Q", {"a"})}));
  }
}

}  // namespace
