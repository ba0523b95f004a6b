/*
 * Drives the record edit screen and the new-record sequence with scripted keys, then compares the
 * screen's cells and the bytes of the booth file with what they should be. Expected files are
 * mostly built by copying the stored bytes and patching the few that may change, so a stray write
 * elsewhere in a record also fails. Scripts start on the browse screen, which is why they open
 * with Enter or Ins. The last tests make writes fail, first through a substitute BoothRecords and
 * then through a real limit on file size.
 */
#include "editor/record_edit.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "common/little_endian.h"
#include "editor/browse.h"
#include "editor/startup.h"
#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

// Byte positions within a stored record. The fifteen answers take 31 bytes each, so they run from
// 71 up to 71 + 15 * 31 = 536, where the answer count begins.
constexpr std::size_t answers_offset = 71;
constexpr std::size_t answer_count_offset = 536;
constexpr std::size_t mandatory_offset = 571;

std::string downs(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "{down}";
  return out;
}

struct Edit : EditorOnFile {
  using EditorOnFile::EditorOnFile;
};

// The vote counts all differ, so a count that moved to another answer would show in the compared
// bytes.
BoothRecord five_answers() {
  return make_record("Best fruit?", {"Apple", "Pear", "Plum", "Kiwi", "Fig"}, {5, 4, 3, 2, 1});
}

TEST(RecordEdit, AnswerCountStopsAtTheFirstEmptyAnswer) {
  Edit e({five_answers()});
  // Line 3 is the third answer: empty it, then save.
  e.run("{enter}" + downs(3) + "{enter}{end}{chome}{enter}{f10}");
  Bytes expected = e.stored;
  // The third answer has index 2 and fills bytes 133 to 163. All 31 are expected to be NUL because
  // edit_field clears the rest of the field on Enter, not just the first byte.
  std::memset(&expected[answers_offset + 2 * 31], 0, 31);
  put_le16(&expected[answer_count_offset], 2);  // answers 4 and 5 stay, with their votes
  EXPECT_EQ(read_bytes(e.path), expected);
}

// With no empty answer to stop at, the count has to end at the size of the array. No field is
// opened, so F10 alone must correct the count.
TEST(RecordEdit, AllFifteenAnswersGiveACountOf15) {
  std::vector<std::string> answers;
  for (int i = 1; i <= 15; ++i) answers.push_back("Answer " + std::to_string(i));
  BoothRecord record = make_record("Many?", answers);
  record.answer_count = 3;  // wrong in the file; saving puts it right
  Edit e({record});
  e.run("{enter}{f10}");
  Bytes expected = e.stored;
  put_le16(&expected[answer_count_offset], 15);
  EXPECT_EQ(read_bytes(e.path), expected);
}

TEST(RecordEdit, FlagsFlipToZeroOrOneAndReachTheFileOnlyOnF10) {
  BoothRecord record = five_answers();
  record.mandatory = 5;  // a foreign flag byte
  Edit e({record});
  Bytes before_save;
  const TextScreen& screen = e.run("{enter}" + downs(17) + "{enter}{enter}");
  before_save = read_bytes(e.path);
  EXPECT_EQ(before_save, e.stored) << "nothing written before F10";
  EXPECT_EQ(body_text(screen, 37, 18, 3), "YES");
  EXPECT_EQ(body_attr(screen, 37, 18), attr(pc_blue, pc_white));
  EXPECT_EQ(e.s.editor.current_record.mandatory, 1);

  Edit saved({record});
  saved.run("{enter}" + downs(17) + "{enter}{enter}{f10}");
  Bytes expected = saved.stored;
  expected[mandatory_offset] = 1;
  put_le16(&expected[answer_count_offset], 5);
  EXPECT_EQ(read_bytes(saved.path), expected);
}

TEST(RecordEdit, HighlightBarMovesWithoutWrapping) {
  struct BarCase {
    std::string script;
    int x, y;  // body position of the highlighted value
  };
  const BarCase cases[] = {
      {"", 13, 1},
      {"{up}", 13, 1},
      {downs(1), 13, 3},
      {downs(15), 13, 17},
      {downs(16), 13, 18},
      {downs(17), 37, 18},
      {downs(18), 63, 18},
      {downs(19), 13, 19},
      {downs(20), 13, 19},
      {downs(7) + "{up}", 13, 8},
      {downs(7) + "{home}", 13, 1},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.script);
    Edit e({five_answers()});
    const TextScreen& screen = e.run("{enter}" + c.script);
    EXPECT_EQ(body_attr(screen, c.x, c.y), attr(pc_blue, pc_white));
    int highlighted = 0;
    // The high four bits of an attribute hold the background. Counting blue cells over the whole
    // body also catches a bar left behind on a line the highlight has moved away from.
    for (int y = 1; y <= 20; ++y)
      for (int x = 1; x <= 80; ++x) highlighted += body_attr(screen, x, y) >> 4 == pc_blue;
    // The bar is as wide as the value's field: 60 columns for the question, 35 for the creator, 3
    // for a flag and 30 for an answer.
    int width = c.y == 1 ? 60 : c.y == 19 ? 35 : c.y == 18 ? 3 : 30;
    EXPECT_EQ(highlighted, width) << "one bar only";
    EXPECT_EQ(e.pauses(), 0);
    EXPECT_EQ(screen_text(screen, 1, 24, 9), " F1-HELP ");
  }
}

TEST(RecordEdit, KeyBarsOfTheEditAndNewRecordScreens) {
  Edit e({five_answers()});
  const TextScreen& edit = e.run("{enter}");
  EXPECT_EQ(screen_text(edit, 1, 24, 80),
            " F1-HELP   ENTER-EDIT   F10-EXIT   F9-ABORT   F10-SAVE   UP-UP ONE   DOWN-NEXT  ");
  // Column 2 is the F of F1 and column 5 the H of HELP: key names are light red, their
  // descriptions black.
  EXPECT_EQ(screen_cell(edit, 2, 24).attr, attr(pc_cyan, pc_light_red));
  EXPECT_EQ(screen_cell(edit, 5, 24).attr, attr(pc_cyan, pc_black));
  EXPECT_EQ(screen_cell(edit, 80, 24).attr >> 4, pc_black) << "column 80 is not part of the bar";
  Edit n({five_answers()});
  const TextScreen& input = n.run("{ins}");
  // 21 blanks, 31 characters of text and 27 blanks make the 79 columns of the bar.
  EXPECT_EQ(screen_text(input, 1, 24, 79),
            std::string(21, ' ') + "Editor in NEW RECORD INPUT mode" + std::string(27, ' '));
  EXPECT_EQ(screen_cell(input, 1, 24).attr, attr(pc_cyan, pc_light_red));
  EXPECT_EQ(screen_cell(input, 30, 24).attr, attr(pc_cyan, pc_light_red));
}

TEST(RecordEdit, HelpComesBackToTheUnsavedChangesOnTheSameLine) {
  Edit e({five_answers()});
  const TextScreen& help = e.run("{enter}{down}{enter}{end}s{enter}{f1}");
  EXPECT_EQ(body_row(help, 4),
            std::string(24, ' ') + "\272TallyEdit On-Line Help 2 - Record Edit\272");
  Edit back({five_answers()});
  // The second F1 only closes the help page. The wait there takes both codes of an extended key,
  // otherwise the leftover code would reach the edit screen as a key of its own.
  const TextScreen& screen = back.run("{enter}{down}{enter}{end}s{enter}{f1}{f1}");
  EXPECT_EQ(body_text(screen, 13, 3, 7), "Apples ");
  EXPECT_EQ(body_attr(screen, 13, 3), attr(pc_blue, pc_white));
  EXPECT_EQ(read_bytes(back.path), back.stored);
}

TEST(RecordEdit, ALongForeignQuestionCutToTheFieldLeavesNoTailOnScreen) {
  const std::string long_question = std::string(60, 'q') + "0123456789";
  Edit e({make_record(long_question, {"Yes"})});
  // Esc keeps the whole text, so its tail stays; Enter keeps the cut text.
  e.run("{enter}{enter}{esc}{enter}{end}{bs}!{enter}{f10}");
  std::vector<const TextScreen*> shown;  // the screen at each key wait
  // Entry i of waits and entry i of snapshots belong to the same wait; other kinds of wait are
  // skipped so that the indices below count key codes only.
  for (std::size_t i = 0; i < e.s.console.waits.size(); ++i)
    if (e.s.console.waits[i].kind == FakeConsole::Wait::key) shown.push_back(&e.s.snapshots[i]);
  // An extended key takes two waits. Two Enters and Esc use waits 0 to 2, Enter 3, End 4 and 5,
  // Backspace 6, the exclamation mark 7, Enter 8 and F10 9 and 10; wait 11 comes after the script.
  // The edit screen is therefore seen after Esc at 3 and after the storing Enter at 9.
  ASSERT_EQ(shown.size(), 12u);
  const TextScreen& after_esc = *shown[3];
  // The 60 columns of the field end at column 72. Of the ten digits beyond it, eight fit in
  // columns 73 to 80 and two wrap to the next row.
  EXPECT_EQ(body_text(after_esc, 73, 1, 8), "01234567");
  EXPECT_EQ(body_row(after_esc, 2), "89");
  const TextScreen& after_enter = *shown[9];
  EXPECT_EQ(body_text(after_enter, 13, 1, 68), std::string(59, 'q') + "!" + std::string(8, ' '));
  EXPECT_EQ(body_row(after_enter, 2), "");
  EXPECT_EQ(screen_where_x(after_enter), 13);
  EXPECT_EQ(screen_where_y(after_enter), 1);
  // Stored cut, the rest of the record as it was.
  Bytes expected = e.stored;
  // The question starts at byte 0 of the record. Only bytes 59 and 60 change: the NULs written on
  // Enter reach no further than the field width, so the old digits in bytes 61 to 69 remain in the
  // file.
  expected[59] = '!';
  expected[60] = 0;
  EXPECT_EQ(read_bytes(e.path), expected);
}

TEST(RecordEdit, PlainLettersAreNoKeysOfTheEditScreen) {
  // P, H and ; share codes with Down, Up and F1; C with F9, D with F10, G
  // with Home.
  for (const char* letter : {"P", "H", "C", ";", "G", "D", "x"}) {
    SCOPED_TRACE(letter);
    Edit e({five_answers()});
    const TextScreen& screen = e.run(std::string("{enter}{down}") + letter);
    EXPECT_EQ(e.pauses(), 1) << "the Invalid Key box";
    EXPECT_EQ(body_attr(screen, 13, 3), attr(pc_blue, pc_white)) << "the bar stays";
    EXPECT_EQ(screen_where_x(screen), 13);
    EXPECT_EQ(screen_where_y(screen), 3) << "the cursor is put back";
    EXPECT_EQ(screen_text(screen, 1, 24, 9), " F1-HELP ");
  }
}

TEST(RecordEdit, NewRecordWithEveryFieldEmptyIsAppended) {
  Edit e({five_answers()});
  // Sixteen Enters leave the question and the fifteen answers empty, F10 appends the record, and
  // PgDn then checks that the browse screen already stands on the last one.
  const TextScreen& screen = e.run("{ins}" + std::string(16, '\r') + "{f10}{pgdn}");
  // Everything not set here must be stored as the default record has it. The fixed time can match
  // only because the template reads Editor::now.
  BoothRecord expected;
  set_field_text(expected.creator, "SYSOP");
  expected.created = 1700000000;
  EXPECT_EQ(read_bytes(e.path), booth_bytes({five_answers(), expected}));
  EXPECT_EQ(e.s.editor.record_count, 2);
  EXPECT_EQ(body_row(screen, 19), "Created by: SYSOP");
  EXPECT_NE(body_row(screen, 10).find("Already At The End"), std::string::npos);
}

TEST(RecordEdit, NewRecordTypedInTurnAndAbandonedWithF9) {
  // Questions and answers typed in turn; Esc and Enter both go on.
  Edit e({five_answers()});
  // Esc leaves the third answer empty and moves on, so the fourth, on row 6, is the open field at
  // the end.
  const TextScreen& typing = e.run("{ins}Tea or coffee?\rTea\rCoffee\r\x1b");
  EXPECT_EQ(body_text(typing, 13, 1, 15), "Tea or coffee? ");
  EXPECT_EQ(body_attr(typing, 13, 1), attr(pc_black, pc_white)) << "the field lost its colours";
  EXPECT_EQ(body_attr(typing, 13, 6), attr(pc_magenta, pc_yellow)) << "answer 4 is open";
  EXPECT_EQ(screen_text(typing, 22, 24, 31), "Editor in NEW RECORD INPUT mode");

  Edit f9({five_answers()});
  // PgDn on the only record brings up a notice, and x dismisses it before Ins starts the new
  // record.
  const TextScreen& screen = f9.run("{pgdn}x{ins}Gone?\r" + std::string(15, '\r') + "{f9}");
  EXPECT_EQ(read_bytes(f9.path), f9.stored);
  EXPECT_EQ(f9.s.editor.record_count, 1);
  EXPECT_EQ(body_row(screen, 1), "  Question: Best fruit?");
  EXPECT_EQ(screen_text(screen, 1, 24, 8), "    F1-H");
}

TEST(RecordEdit, AFullFileTakesNoNewRecord) {
  std::vector<BoothRecord> records(MaxBoothRecords, five_answers());
  Edit e(records);
  const TextScreen& notice = e.run("{ins}");
  EXPECT_NE(body_row(notice, 10).find("Database Full: 200 Records"), std::string::npos);
  EXPECT_EQ(body_text(notice, 31, 12, 11), "Press A Key");
  // The same file again, with one more key to leave the notice, shows that the browse screen
  // follows and not the input.
  Edit after(records);
  const TextScreen& screen = after.run("{ins}x");
  EXPECT_EQ(body_row(screen, 1), "  Question: Best fruit?");
  EXPECT_EQ(screen_text(screen, 1, 24, 8), "    F1-H") << "no new-record input";
  EXPECT_EQ(read_bytes(after.path), after.stored);
}

// A booth file whose writes fail, as on a full or failing disk.
class RefusingWrites : public BoothRecords {
 public:
  explicit RefusingWrites(std::unique_ptr<BoothRecords> file) : file_(std::move(file)) {}
  bool read_record(std::int64_t index, BoothRecord& record) override {
    return file_->read_record(index, record);
  }
  bool write_record(std::int64_t, const BoothRecord&) override {
    errno = ENOSPC;  // as a full disk refuses
    return false;
  }

 private:
  std::unique_ptr<BoothRecords> file_;
};

TEST(RecordEdit, AFailedWriteIsReportedAndTheBrowseScreenShowsTheFile) {
  for (bool new_record : {false, true}) {
    SCOPED_TRACE(new_record ? "append" : "rewrite");
    ScratchDir dir;
    const std::string path = dir.file("POLL.QST");
    const Bytes stored = booth_bytes({five_answers()});
    write_bytes(path, stored);
    Session s;
    s.editor.database_path = path;
    screen_set_window(s.editor.screen(), body_window);
    ASSERT_TRUE(open_database(s.editor));
    // The opened file is moved into the wrapper before booth_file is assigned, so it stays open
    // and changes owner only.
    s.editor.booth_file = std::make_unique<RefusingWrites>(std::move(s.editor.booth_file));
    if (new_record)
      add_script(s.console, "{ins}Lost?\r" + std::string(15, '\r') + "{f10}");
    else
      add_script(s.console, "{enter}{enter}{cend}Lost?{enter}{f10}");
    browse_records(s.editor);
    // The box at the save, then (after its key) the record as stored.
    const TextScreen& boxed = s.snapshots[s.snapshots.size() - 1];
    EXPECT_NE(body_row(boxed, 10).find("Unable To Save Record"), std::string::npos);
    EXPECT_EQ(body_attr(boxed, 30, 10), attr(pc_black, pc_light_red) | pc_blink);
    // Standard error gets the record, the file and the reason at the end.
    EXPECT_EQ(s.editor.sysop_note, std::string("cannot save record ") + (new_record ? "2" : "1") +
                                       " to \"" + path +
                                       "\": No space left on device; free some disk space");
    // A second session repeats the keys with one more to leave the box, to see that the record is
    // read from the file again and the typed text is gone.
    Session again;
    again.editor.database_path = path;
    screen_set_window(again.editor.screen(), body_window);
    ASSERT_TRUE(open_database(again.editor));
    again.editor.booth_file = std::make_unique<RefusingWrites>(std::move(again.editor.booth_file));
    if (new_record)
      add_script(again.console, "{ins}Lost?\r" + std::string(15, '\r') + "{f10}x");
    else
      add_script(again.console, "{enter}{enter}{cend}Lost?{enter}{f10}x");
    browse_records(again.editor);
    EXPECT_EQ(body_row(again.last(), 1), "  Question: Best fruit?");
    EXPECT_EQ(again.editor.record_count, 1);
    again.editor.booth_file.reset();
    EXPECT_EQ(read_bytes(path), stored);
  }
}

// Files may grow no further than `bytes` while it lives, as under a quota:
// writes past it fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process, so it has to be ignored before the limit is set for a
    // write to fail with an error instead.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Only the soft limit is lowered. Lowering the hard limit as well would keep an unprivileged
    // process from raising it again in the destructor.
    rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, while the signal is still ignored, so it is never in force
    // together with the default handler.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(RecordEdit, AnAppendTheSystemRefusesIsReportedAndNotCounted) {
  ScratchDir dir;
  const std::string path = dir.file("POLL.QST");
  const Bytes stored = booth_bytes({five_answers()});
  write_bytes(path, stored);
  Session s;
  add_script(s.console, "{ins}Lost?\r" + std::string(15, '\r') + "{f10}");
  add_script(s.console, "x");  // leaves the box
  {
    // The limit equals the present size, so the stored record stays within it and an append has no
    // room for even one byte. The block lifts it before the checks, since it applies to every file
    // the process writes.
    FileSizeLimit limit(stored.size());
    run_editor(s.editor, {path});
  }
  bool reported = false;
  // The x has already closed the box by the end, so all snapshots are searched for it and not just
  // the last.
  for (const TextScreen& screen : s.snapshots)
    reported |= body_row(screen, 10).find("Unable To Save Record") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(s.editor.record_count, 1);
  EXPECT_EQ(body_row(s.last(), 1), "  Question: Best fruit?");
  EXPECT_EQ(read_bytes(path), stored);
}

}  // namespace
