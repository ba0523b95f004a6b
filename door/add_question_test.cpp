// Whole calls of the A command: the new record appended byte for byte, the
// questions asked of managers and of other callers, the refusals.
#include "door/add_question.h"

#include <gtest/gtest.h>

#include "door/testing/door_call.h"
#include "platform/dos_env.h"

namespace {

// Each test scripts whole calls: play feeds the keys to the door and returns what was sent, and
// the files stay for the next play in the same test. `existing` already has votes, so damage to an
// earlier record would show in its counts as well.
class AddQuestionTest : public DoorCall {
 protected:
  BoothRecord existing = make_booth("Existing?", {"Yes", "No"}, {1, 1});
};

// The keys after A are the question, two answers and an empty line that ends them, then three Y/N
// replies: own options, mandatory, save. The mix of y and Y shows that either case is taken as
// yes.
TEST_F(AddQuestionTest, AManagerAddsAQuestionAndIsAskedAboutMandatoryVoting) {
  write_booths({existing});
  DropCaller sysop;
  // A caller with the sysop's own name is what makes the door ask the mandatory question here.
  sysop.name = sysop.sysop;
  write_drop_file(sysop);
  // The creation time cannot be known beforehand, so it is bracketed by two clock readings and
  // then copied into `expected`, which lets the whole file be compared byte for byte.
  const auto before = static_cast<std::uint32_t>(dos_time_now());
  const CallResult call = play("\rABest pet?\rCat\rDog\r\ryYy\rQ");
  const auto after = static_cast<std::uint32_t>(dos_time_now());

  EXPECT_NE(
      call.sent.find("Add A Question \260\261\262\333\260\261\262\333\n\r" + std::string(79, '-') +
                     "\n\r\n\rEnter Your Question (blank line "
                     "cancels)\n\r[" +
                     std::string(60, '-') + "]\n\r "),
      std::string::npos);
  EXPECT_NE(call.sent.find("\n\rEnter Possible Answers (blank line when done)\n\r   [" +
                           std::string(30, '-') + "]\n\r 1: "),
            std::string::npos);
  EXPECT_NE(call.sent.find("\n\rShould voters be able to add their own options? (Y/N) Yes\n\r\n\r"
                           "\n\rIs the voters required to vote on this question? (Y/N) Yes\n\r\n\r"
                           "Do you wish to save this new question? (Y/N) "),
            std::string::npos);

  const std::string bytes = read_bytes(booth_file());
  ASSERT_EQ(bytes.size(), 2 * BoothRecordSize);
  const BoothRecord added = booth_at(bytes, 1);
  EXPECT_GE(added.created, before);
  EXPECT_LE(added.created, after);
  BoothRecord expected = make_booth("Best pet?", {"Cat", "Dog"});
  set_field_text(expected.creator, "Sam Sysop");
  expected.allow_add = 1;
  expected.mandatory = 1;
  expected.created = added.created;
  // Comparing the whole file also proves that the first record was not altered by the append.
  EXPECT_EQ(bytes, booth_file_bytes({existing, expected}));
  const auto log = log_texts();
  EXPECT_NE(std::find(log.begin(), log.end(), "User adding questions: Best pet?"), log.end());
}

TEST_F(AddQuestionTest, OtherCallersAreNotAskedAndTheFileIsCreated) {
  write_drop_file({});
  // Just two Y/N replies follow the answers, n for own options and Y for the save. A third
  // question would take the Y meant for saving.
  const CallResult call = play("\rAOpen?\rYes\r\rnYQ");
  EXPECT_EQ(call.sent.find("required to vote"), std::string::npos);
  const std::string bytes = read_bytes(booth_file());
  ASSERT_EQ(bytes.size(), BoothRecordSize);
  const BoothRecord added = booth_at(bytes, 0);
  EXPECT_EQ(added.mandatory, 0);
  EXPECT_EQ(added.allow_add, 0);
  EXPECT_EQ(field_text(added.creator), "Ann Caller");
}

TEST_F(AddQuestionTest, OnABoardTheDosEraPackLeftAtTmpTheCopyComesBackFirst) {
  // That PACK renamed the booth file to .TMP; with no booth file, or a cut
  // one, the new question goes after the booths of the whole copy.
  const std::string copy = booth_file_bytes({existing, make_booth("Second?", {"A", "B"})});
  // Both rounds share one directory, so the booth file and the .K01 file are removed before each.
  for (const char* left : {"missing", "cut"}) {
    write_drop_file({});
    ::unlink(booth_file().c_str());
    ::unlink(dir.file("TALLYBOX.K01").c_str());
    // The copy holds two records, 1226 bytes; 700 bytes leave the first one whole and 87 bytes of
    // the second.
    if (std::string(left) == "cut") write_bytes(booth_file(), copy.substr(0, 700));
    write_bytes(dir.file("TALLYBOX.TMP"), copy);
    play("\rAOpen?\rYes\r\rnYQ");
    const std::string bytes = read_bytes(booth_file());
    ASSERT_EQ(bytes.size(), 3 * BoothRecordSize) << left;
    EXPECT_EQ(bytes.substr(0, copy.size()), copy) << left;
    EXPECT_EQ(field_text(booth_at(bytes, 2).question), "Open?") << left;
    EXPECT_FALSE(file_exists(dir.file("TALLYBOX.TMP"))) << left;
    // The .K01 file is expected just in the round where a cut booth file was in the way of the
    // copy.
    EXPECT_EQ(file_exists(dir.file("TALLYBOX.K01")), std::string(left) == "cut") << left;
    EXPECT_NE(read_bytes(log_file()).find("interrupted PACK of the DOS era"), std::string::npos)
        << left;
  }
}

TEST_F(AddQuestionTest, TheFifteenthAnswerEndsTheAnswers) {
  write_drop_file({});
  std::string keys = "\rAMany?\r";
  for (int i = 1; i <= 15; ++i) keys += "a" + std::to_string(i) + "\r";
  // If the door still asked for a sixteenth answer, these keys would be taken as its text and the
  // question would not be saved.
  keys += "NYQ";  // no empty line after the fifteenth
  const CallResult call = play(keys);
  EXPECT_EQ(call.sent.find("16: "), std::string::npos);
  const BoothRecord added = booth_at(read_bytes(booth_file()), 0);
  EXPECT_EQ(added.answer_count, 15);
  EXPECT_EQ(field_text(added.answers[14]), "a15");
}

TEST_F(AddQuestionTest, NothingIsWrittenWhenCancelledOrDeclined) {
  write_booths({existing});
  write_drop_file({});
  const std::string before = read_bytes(booth_file());
  struct Case {
    const char* what;
    std::string keys;
  };
  // One case for each early return of add_question: a blank question, a blank first answer, and N
  // at the save prompt, where the first N answers the question about own options.
  const Case cases[] = {
      {"empty question", "\rA\rQ"},
      {"no answer", "\rAQuestion?\r\rQ"},
      {"N at the save question", "\rAQuestion?\rYes\r\rNNQ"},
  };
  for (const Case& c : cases) {
    const CallResult call = play(c.keys);
    EXPECT_EQ(call.errorlevel, 0) << c.what;
    EXPECT_EQ(read_bytes(booth_file()), before) << c.what;
    EXPECT_EQ(call.sent.find("Unable to"), std::string::npos) << c.what;
  }
}

// The file starts with 200 records, the limit. The caller still gets through all prompts, as the
// refusal comes from the append itself.
TEST_F(AddQuestionTest, TheTwoHundredAndFirstQuestionIsRefusedAtTheSave) {
  write_booths(std::vector<BoothRecord>(MaxBoothRecords, existing));
  write_drop_file({});
  const std::string before = read_bytes(booth_file());
  // The Return after Y answers the "Press [ENTER]" pause that follows the refusal; Q then leaves
  // from the menu.
  const CallResult call = play("\rAOne more?\rYes\r\rNY\rQ");
  EXPECT_NE(call.sent.find("Cannot add another question, Tallybox is limisted to 200 questions."
                           "\n\rPress [ENTER] to continue.\n\r"),
            std::string::npos);
  EXPECT_EQ(read_bytes(booth_file()), before);
}

TEST_F(AddQuestionTest, AQuestionAddedAfterAPartialRecordIsFoundByTheChooser) {
  // One whole record and 300 stray bytes, 913 in total. The new record must start at byte 613,
  // over the stray bytes, so that the file ends at 1226; appended at 913 it would be out of step
  // with the record grid.
  write_bytes(booth_file(), booth_bytes(existing) + std::string(300, '\0'));
  write_drop_file({});
  play("\rANew?\rYes\r\rNYQ");
  const std::string bytes = read_bytes(booth_file());
  ASSERT_EQ(bytes.size(), 2 * BoothRecordSize);
  EXPECT_EQ(field_text(booth_at(bytes, 1).question), "New?");
  // A second call proves that the door itself finds the new record, as number 2 in its list.
  const CallResult call = play("\rVQQ");
  EXPECT_NE(call.sent.find("2. New?\n\r"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AddQuestionTest, TypedTextIsShownAndLoggedAsTypedNeverUsedAsAFormat) {
  write_drop_file({});
  // Used as a format, this text would make printf look for arguments that are not there, and %n
  // would even write through one. The answer's %% would shrink to a single percent sign.
  const std::string question = "100% sure? %s%n%x%d";
  const std::string answer = "%d%%%c";
  const CallResult add = play("\rA" + question + "\r" + answer + "\rOther\r\rNYQ");
  EXPECT_EQ(field_text(booth_at(read_bytes(booth_file()), 0).question), question);

  // The second call shows the stored texts again on the voting screens, so both the way in and the
  // way out are covered.
  const CallResult vote = play("\rV11\r\r\rQ");
  EXPECT_NE(vote.sent.find(" Question: " + question + "\n\r"), std::string::npos);
  EXPECT_NE(vote.sent.find(question + "\n\r"), std::string::npos);
  EXPECT_NE(vote.sent.find("\n\r 01.  " + answer), std::string::npos);
  // The answer column is 30 wide, so this 6-character answer is followed by 24 spaces of padding;
  // one vote out of one gives 100%.
  EXPECT_NE(vote.sent.find(answer + std::string(30 - answer.size(), ' ') + "  1      100%"),
            std::string::npos);
  const auto log = log_texts();
  EXPECT_NE(std::find(log.begin(), log.end(), "User adding questions: " + question), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Q: " + question + " - V: 1"), log.end());
}

}  // namespace
