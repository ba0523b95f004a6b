/*
 * Runs the whole editor on a booth file with scripted keys and checks what the browse screen
 * shows. A test gives its records, or takes the three below, and passes a key script to run().
 * When the script runs out the editor ends with exit_broken_off, so a test can stop at any point
 * and look at the screen as it stood there. Snapshots share their index with the console's waits,
 * which lets a test look back at an earlier screen. Comparing the file's bytes with those stored
 * at the start shows whether browsing or an abandoned edit wrote anything.
 */
#include "editor/browse.h"

#include "editor/startup.h"
#include "editor/testing/editor_fixtures.h"

namespace {

using namespace editor_test;

// The counts in one row change length from record to record (12345 then 7, 7 then 300), so digits
// left over from the previous record would show. Each of the three flags is set in one record and
// clear in another.
std::vector<BoothRecord> three_records() {
  BoothRecord first = make_record("Which colour?", {"Red", "Green", "Blue"}, {12345, 7, 0});
  first.allow_add = 1;
  first.deleted = 1;
  BoothRecord second = make_record("Which day?", {"Monday", "Friday"}, {7, 300});
  second.mandatory = 1;
  second.votes[2] = -1;  // damaged: shown as the unsigned number it is
  BoothRecord third = make_record("Which pet?", {"Cat"}, {1});
  return {first, second, third};
}

struct Browse : EditorOnFile {
  explicit Browse(const std::vector<BoothRecord>& records = three_records())
      : EditorOnFile(records) {}
};

std::string question_shown(const TextScreen& screen) {
  return body_row(screen, 1);
}

TEST(Browse, RecordScreenLayoutAndColours) {
  Browse b;
  // With no keys, the screen is the one browsing starts on: record 0, before anything is pressed.
  const TextScreen& screen = b.run("");
  EXPECT_EQ(body_row(screen, 1), "  Question: Which colour?");
  EXPECT_EQ(body_row(screen, 2), "");
  EXPECT_EQ(body_row(screen, 3),
            "    Answer: Red                             No. of Answers:   12345");
  EXPECT_EQ(body_row(screen, 4), "    Answer: Green                           No. of Answers:   7");
  // The fifteen answers fill rows 3 to 17, so this is the last place: an unused answer has an
  // empty text and a count of 0.
  EXPECT_EQ(body_row(screen, 17),
            "    Answer:                                 No. of Answers:   0");
  EXPECT_EQ(body_row(screen, 18),
            "Add Answer: YES          Mandatory: NO             Deleted:   YES");
  EXPECT_EQ(body_row(screen, 19), "Created by: Some Caller");
  // Columns 1, 45 and 52 are where labels start, 13 and 63 where values start, so both colours are
  // checked on each kind of row.
  EXPECT_EQ(body_attr(screen, 1, 3), attr(pc_black, pc_light_blue));
  EXPECT_EQ(body_attr(screen, 45, 3), attr(pc_black, pc_light_blue));
  EXPECT_EQ(body_attr(screen, 13, 3), attr(pc_black, pc_white));
  EXPECT_EQ(body_attr(screen, 63, 3), attr(pc_black, pc_white));
  EXPECT_EQ(body_attr(screen, 52, 18), attr(pc_black, pc_light_blue));
  EXPECT_EQ(body_attr(screen, 63, 18), attr(pc_black, pc_white));
}

TEST(Browse, PagingStopsAtBothEndsWithANotice) {
  struct PageCase {
    const char* script;
    const char* question;  // shown behind whatever is on top
    const char* notice;    // the notice on top, or nothing
  };
  // The last record has index 2. Two PgDn reach it; the third finds 2 >= 3 - 1, shows the notice
  // and leaves the index alone. The x in the fourth case only closes that notice.
  const PageCase cases[] = {
      {"{pgdn}", "Which day?", nullptr},
      {"{pgdn}{pgdn}", "Which pet?", nullptr},
      {"{pgdn}{pgdn}{pgdn}", "Which pet?", "Already At The End"},
      {"{pgdn}{pgdn}{pgdn}x", "Which pet?", nullptr},
      {"{end}", "Which pet?", nullptr},
      {"{end}{pgdn}", "Which pet?", "Already At The End"},
      {"{end}{home}", "Which colour?", nullptr},
      {"{pgup}", "Which colour?", "Already At Beginning"},
      {"{right}{right}", "Which pet?", nullptr},
      {"{right}{right}{left}", "Which day?", nullptr},
      {"{left}", "Which colour?", "Already At Beginning"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.script);
    Browse b;
    const TextScreen& screen = b.run(c.script);
    EXPECT_EQ(question_shown(screen), std::string("  Question: ") + c.question);
    if (c.notice) {
      // The text starts two columns inside its box: the 18-letter end notice has its box at 29 and
      // its text at 31, the other 28 and 30.
      int left = std::string(c.notice).size() == 18 ? 31 : 30;
      EXPECT_EQ(body_text(screen, left, 10, static_cast<int>(std::string(c.notice).size())),
                c.notice);
    } else {
      // These columns of row 10 lie between the eighth answer and its count label; no record here
      // has an eighth answer, so anything found there comes from a notice.
      EXPECT_EQ(body_text(screen, 28, 10, 15), std::string(15, ' ')) << "no notice";
    }
  }
}

TEST(Browse, ACountLeavesNoDigitOfALongerCountBehind) {
  Browse b;
  const TextScreen& screen = b.run("{pgdn}");
  // Six columns are compared, one more than the longest count needs, and blanks are kept: a 7
  // drawn over 12345 without clearing would read 72345.
  EXPECT_EQ(body_text(screen, 63, 3, 6), "7     ");
  EXPECT_EQ(body_text(screen, 63, 4, 6), "300   ");
  EXPECT_EQ(body_text(screen, 63, 5, 6), "65535 ");
  EXPECT_EQ(body_row(screen, 18),
            "Add Answer: NO           Mandatory: YES            Deleted:   NO");
}

TEST(Browse, ALongForeignQuestionIsShownWholeAndLeavesNoTailBehind) {
  // 70 characters fit the field but not the row: the last two run on into
  // the empty row below, and must go when a shorter question is shown.
  const std::string long_question = std::string(60, 'q') + "0123456789";
  Browse b({make_record(long_question.c_str(), {"Yes"}), make_record("Short?", {"No"})});
  // The keys show the long question, the short one, the long one and the short one again, so the
  // tail must go twice.
  b.run("{pgdn}{pgup}{pgdn}");
  // The screen at each key: an extended key is two codes, a wait each.
  std::vector<const TextScreen*> shown;
  for (std::size_t i = 0; i < b.s.console.waits.size(); ++i)
    if (b.s.console.waits[i].kind == FakeConsole::Wait::key) shown.push_back(&b.s.snapshots[i]);
  // Drops every second entry: after an erase the next one slides into place i, and ++i steps over
  // it. Seven key waits, 0 to 6, shrink to 0, 2, 4 and 6, the screens before each of the three
  // keys and the one at the end.
  for (std::size_t i = 1; i < shown.size(); ++i) shown.erase(shown.begin() + i);
  ASSERT_GE(shown.size(), 4u);
  for (int k : {0, 2}) {
    SCOPED_TRACE(k);
    // The field starts at column 13, so 68 characters reach column 80 and the last two, 89, land
    // at the start of row 2.
    EXPECT_EQ(body_text(*shown[k], 13, 1, 68), long_question.substr(0, 68));
    EXPECT_EQ(body_row(*shown[k], 2), "89");
  }
  for (int k : {1, 3}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(question_shown(*shown[k]), "  Question: Short?");
    EXPECT_EQ(body_row(*shown[k], 2), "");
  }
}

TEST(Browse, KeysWithoutAFunctionShowTheInvalidKeyBoxOnly) {
  // F2 is named on the key bar but has no function. Plain letters whose
  // codes equal scan codes of handled keys (R Ins, G Home, M Right, Q PgDn,
  // D F10, ; F1, I PgUp, K Left, O End, = F3) are keys like any other.
  for (const char* script : {"{f2}", "R", "G", "M", "Q", "D", ";", "I", "K", "O", "=", "a"}) {
    SCOPED_TRACE(script);
    Browse b;
    const TextScreen& screen = b.run(script);
    EXPECT_EQ(b.pauses(), 1);
    // The last snapshot is the wait where the script ran out; the one before it is the box's
    // half-second pause.
    const TextScreen& boxed = b.s.snapshots[b.s.snapshots.size() - 2];
    EXPECT_EQ(body_text(boxed, 35, 10, 11), "Invalid Key");
    EXPECT_EQ(question_shown(screen), "  Question: Which colour?");
    EXPECT_EQ(body_text(screen, 32, 10, 11), std::string(11, ' '));
    EXPECT_EQ(screen_text(screen, 1, 24, 8), "    F1-H") << "still the browse screen";
    EXPECT_EQ(b.code, exit_broken_off) << "the script ran out; nothing ended the editor";
  }
}

TEST(Browse, F3RedrawsAndF1ShowsHelpThenTheRecordAgain) {
  Browse b;
  const TextScreen& screen = b.run("{pgdn}{f3}");
  EXPECT_EQ(question_shown(screen), "  Question: Which day?");
  // No pause means that F3 did not end in the Invalid Key box, which would leave the same record
  // on the screen.
  EXPECT_EQ(b.pauses(), 0);

  Browse h;
  // The script ends while help still waits for its key, so the last screen is the help page
  // itself.
  h.run("{pgdn}{f1}");
  EXPECT_EQ(body_row(h.s.last(), 2), std::string(24, ' ') + "\272TallyEdit On-Line Help 1\272");
  Browse back;
  // Help takes the second PgDn whole. Had it reached the browse loop, the third record would be
  // showing.
  const TextScreen& after = back.run("{pgdn}{f1}{pgdn}");
  EXPECT_EQ(question_shown(after), "  Question: Which day?")
      << "the key leaving help only leaves it";
  EXPECT_EQ(body_row(after, 19), "Created by: Some Caller");
}

TEST(Browse, AbortedEditLeavesNoTraceAndF10Exits) {
  Browse b;
  // Change the question, flip Deleted, then abort.
  const TextScreen& screen = b.run(
      "{pgdn}{enter}{enter}{cend}Gone{enter}"
      "{down}{down}{down}{down}{down}{down}{down}{down}{down}{down}"
      "{down}{down}{down}{down}{down}{down}{down}{down}{enter}{f9}");
  // After an edit the loop reads the record from the file again, which replaces whatever the
  // abandoned edit left in memory.
  EXPECT_EQ(question_shown(screen), "  Question: Which day?");
  EXPECT_EQ(body_text(screen, 63, 18, 3), "NO ");
  EXPECT_EQ(screen_text(screen, 1, 24, 8), "    F1-H");
  EXPECT_EQ(read_bytes(b.path), b.stored);

  Browse f;
  f.run("{pgdn}{f10}");
  // Only F10 gives exit_normal here; a script that merely ran out would give exit_broken_off.
  EXPECT_EQ(f.code, exit_normal);
  EXPECT_EQ(f.s.console.keys_left(), 0u);
  EXPECT_EQ(read_bytes(f.path), f.stored);
}

TEST(Browse, EmptyFileShowsLabelsOnlyAndOnlyInsAddsARecord) {
  ScratchDir dir;
  const std::string path = dir.file("EMPTY.QST");
  write_bytes(path, {});
  // The start-up template abandoned with F9: the file still holds no record.
  const std::string abandon = std::string(16, '\r') + "{f9}";
  struct EmptyCase {
    const char* script;
    int invalid_boxes;
    const char* notice;
  };
  // With no records the index stays 0 and the count is 0: PgDn finds 0 >= -1 and reports the end,
  // PgUp reports the beginning, End goes to 0 rather than -1, and Enter falls through to the
  // Invalid Key box.
  const EmptyCase cases[] = {
      {"", 0, nullptr},
      {"{end}", 0, nullptr},    // nowhere else to go
      {"{enter}", 1, nullptr},  // nothing to edit
      {"{pgdn}", 0, "Already At The End"},
      {"{pgup}", 0, "Already At Beginning"},
      {"{f3}", 0, nullptr},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.script);
    Session s;
    add_script(s.console, abandon + c.script);
    run_editor(s.editor, {path});
    const TextScreen& screen = s.last();
    // Reading record 0 of an empty file fails, so only the labels are drawn.
    EXPECT_EQ(body_row(screen, 1), "  Question:");
    EXPECT_EQ(body_row(screen, 19), "Created by:") << "no value of the abandoned template";
    EXPECT_EQ(body_row(screen, 18), "Add Answer:              Mandatory:                Deleted:");
    int pauses = 0;
    for (const auto& wait : s.console.waits) pauses += wait.kind == FakeConsole::Wait::pause;
    EXPECT_EQ(pauses, 2 + c.invalid_boxes);  // two at start-up
    if (c.notice) {
      EXPECT_NE(body_row(screen, 10).find(c.notice), std::string::npos);
    }
    EXPECT_EQ(read_bytes(path), Bytes{});
  }
  Session s;
  // The first F10 belongs to the new record's form and not to the browse screen: the editor goes
  // on and still takes the PgDn. The new record is then both first and last, so PgDn shows the end
  // notice.
  add_script(s.console, abandon + "{ins}Only one?\r" + std::string(15, '\r') + "{f10}{pgdn}");
  run_editor(s.editor, {path});
  EXPECT_EQ(body_row(s.last(), 1).substr(0, 21), "  Question: Only one?");
  EXPECT_NE(body_row(s.last(), 10).find("Already At The End"), std::string::npos);
  // Exactly one record of 613 bytes: the template abandoned at the start added nothing before it.
  EXPECT_EQ(read_bytes(path).size(), 613u);
}

}  // namespace
