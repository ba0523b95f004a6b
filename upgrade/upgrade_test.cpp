/*
 * Runs the version 1 converter on hand-built old blocks and checks its exit codes, its console
 * text and the booth file it leaves. OldBlock places raw bytes, upgrade_in runs the whole program
 * in a temporary directory with a capturing console, and records_of decodes the result for
 * comparison. The old side bypasses the decoder, but the new records are read back through
 * decode_booth. The cases go from names and a full conversion to counts out of range, short
 * sources and the exits that must leave the target alone.
 */
#include "upgrade/upgrade.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "common/little_endian.h"
#include "platform/dos_dir.h"
#include "platform/dos_env.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// The old block's bytes, written field by field at the offsets of the old
// format (not through the codec under test).
struct OldBlock {
  // Each setter overwrites as many bytes as it supplies, so the block keeps its size and whatever
  // is not set stays zero. A text longer than its field would run into the next one.
  std::string bytes = std::string(V1BoothFileSize, '\0');
  void count(std::int16_t n) { put_le16(at(0), static_cast<std::uint16_t>(n)); }
  void creator(int i, const std::string& text) { bytes.replace(1202 + 36 * i, text.size(), text); }
  void question(int i, const std::string& text) { bytes.replace(1922 + 60 * i, text.size(), text); }
  void answers(int i, std::int16_t n) { put_le16(at(3122 + 2 * i), static_cast<std::uint16_t>(n)); }
  // A question owns 1200 bytes of answers, 20 slots of 60, so answer 1 of question 0 starts at
  // 3162 + 60 = 3222.
  void answer(int i, int j, const std::string& text) {
    bytes.replace(3162 + 1200 * i + 60 * j, text.size(), text);
  }
  std::uint8_t* at(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&bytes[offset]); }
};

std::vector<BoothRecord> records_of(const std::string& file) {
  std::vector<BoothRecord> records;
  // Only whole records are decoded and a shorter tail is dropped silently, so an exact length has
  // to be checked on the file itself.
  for (std::size_t at = 0; at + BoothRecordSize <= file.size(); at += BoothRecordSize) {
    records.push_back(decode_booth(reinterpret_cast<const std::uint8_t*>(file.data() + at)));
  }
  return records;
}

// Runs tallyupgrade in `dir` as the current directory.
int upgrade_in(const TestTempDir& dir, const std::vector<std::string>& args, std::string& out) {
  // The program is given relative names, and the current directory belongs to the whole process,
  // so it is put back before the result is returned.
  std::string before = dos_current_directory();
  EXPECT_EQ(dos_change_directory(dir.path), DosStatus::ok);
  ToolConsole console = console_capture();
  int exit_code = run_tallyupgrade(console, args);
  dos_change_directory(before);
  // Replaces the text of an earlier run: after two runs the checks see the second one only.
  out = console.captured;
  return exit_code;
}

// The search for the point starts behind the last slash or backslash. In
// "/home/bbs/v1.data/VOTES.OLD" that slash is at 17, so the point in "v1.data" is passed over and
// the one at 23 ends the base.
TEST(UpgradeNames, BaseEndsAtTheFirstPointOfTheLastNameAndIsNeverCut) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "TALLYBOX"},
      {"VOTES.OLD", "VOTES"},
      {"LONGERNAME", "LONGERNAME"},
      {"C:\\OLD\\VOTES", "C:\\OLD\\VOTES"},
      {"/home/bbs/v1.data/VOTES.OLD", "/home/bbs/v1.data/VOTES"},
      {"old.dir\\VOTES", "old.dir\\VOTES"},
  };
  for (const auto& [argument, base] : cases) {
    UpgradeNames names = upgrade_names(argument);
    EXPECT_EQ(names.source, std::string(base) + ".BBS") << argument;
    EXPECT_EQ(names.target, std::string(base) + ".QST") << argument;
  }
}

TEST(Upgrade, ConvertsEveryOldQuestionWithCountersAtZero) {
  OldBlock old;
  old.count(2);
  old.creator(0, "Old Sysop");
  old.question(0, "Which colour?");
  old.answers(0, 18);  // five more than the new record holds
  for (int j = 0; j < 18; ++j) old.answer(0, j, "Answer " + std::to_string(j));
  // Both sides of the cut at 29: 40 characters lose 11, while 29 in the next answer stay whole.
  old.answer(0, 0, std::string(40, 'a'));
  old.answer(0, 1, std::string(29, 'b'));
  old.creator(1, "Second Creator");
  old.question(1, std::string(59, 'q'));
  old.answers(1, 1);
  old.answer(1, 0, "Only");
  old.question(2, "Not in use: beyond the count");
  // The length is given because the text contains zero bytes, which would otherwise end it after
  // the first one.
  old.bytes.replace(100, 4, "\x05\x00\x07\x00", 4);  // old counters, not carried over

  TestTempDir dir;
  dir.write("TALLYBOX.BBS", old.bytes);
  std::string out;
  // `created` is taken from the clock during the run, so it can only be held between a reading
  // before and one after.
  std::time_t before = dos_time_now();
  ASSERT_EQ(upgrade_in(dir, {"tallyupgrade"}, out), upgrade_exit_completed);
  std::time_t after = dos_time_now();

  std::string file = dir.read("TALLYBOX.QST");
  ASSERT_EQ(file.size(), 2 * BoothRecordSize);
  std::vector<BoothRecord> records = records_of(file);
  const BoothRecord& first = records[0];
  EXPECT_EQ(field_text(first.question), "Which colour?");
  // min(18, 15) = 15: answers 15 to 17 are dropped and index 14 is the last one kept.
  EXPECT_EQ(first.answer_count, 15);
  EXPECT_EQ(field_text(first.answers[0]), std::string(29, 'a'));
  EXPECT_EQ(field_text(first.answers[1]), std::string(29, 'b'));
  EXPECT_EQ(field_text(first.answers[14]), "Answer 14");
  EXPECT_EQ(field_text(first.creator), "Old Sysop");
  EXPECT_EQ(field_text(records[1].question), std::string(59, 'q'));
  EXPECT_EQ(records[1].answer_count, 1);
  EXPECT_EQ(field_text(records[1].answers[1]), "");
  for (const BoothRecord& r : records) {
    for (std::int16_t v : r.votes) EXPECT_EQ(v, 0);
    EXPECT_EQ(r.total_votes, 0);
    EXPECT_EQ(r.allow_add, 1);
    EXPECT_EQ(r.mandatory, 0);
    EXPECT_EQ(r.deleted, 0);
    EXPECT_GE(static_cast<std::time_t>(r.created), before);
    EXPECT_LE(static_cast<std::time_t>(r.created), after);
  }
  // Bytes behind each text's terminator are zero.
  EXPECT_EQ(file.substr(13, 71 - 13), std::string(71 - 13, '\0'));

  // "TALLYBOX.BBS" has 12 characters, so the padding adds one space to the format's five.
  EXPECT_NE(out.find("\n\r \u25a0 Source File: TALLYBOX.BBS      Target File: TALLYBOX.QST"),
            std::string::npos)
      << "the source name padded to 13 columns";
  EXPECT_NE(out.find("\n\r \u25a0 Reading Source File"
                     "\n\r \u25a0 Convert Question 1 of 2... Output to the new database file..."
                     "\n\r \u25a0 Convert Question 2 of 2... Output to the new database file..."),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Get the FileName"), std::string::npos);
}

TEST(Upgrade, CountsOutsideTheOldBlockAreHeldToIt) {
  struct Case {
    const char* name;
    std::int16_t questions, answers;
    std::size_t records;
    std::int16_t answer_count;
  };
  // The decoder holds counts to 0..20: 25 questions become 20, and -3 becomes 0, which still
  // completes, with a target of no records.
  const Case cases[] = {
      {"more than 20 questions", 25, 3, 20, 3},
      {"a negative question count", -3, 3, 0, 0},
      {"a negative answer count", 1, -4, 1, 0},
  };
  for (const Case& c : cases) {
    OldBlock old;
    old.count(c.questions);
    for (int i = 0; i < 20; ++i) {
      old.question(i, "Q" + std::to_string(i));
      old.answers(i, c.answers);
    }
    TestTempDir dir;
    dir.write("TALLYBOX.BBS", old.bytes);
    std::string out;
    EXPECT_EQ(upgrade_in(dir, {"tallyupgrade"}, out), upgrade_exit_completed) << c.name;
    std::vector<BoothRecord> records = records_of(dir.read("TALLYBOX.QST"));
    ASSERT_EQ(records.size(), c.records) << c.name;
    // The case without questions yields no record, and back() on an empty vector is undefined.
    if (!records.empty()) {
      EXPECT_EQ(records.back().answer_count, c.answer_count) << c.name;
    }
  }
}

TEST(Upgrade, ShortAndEmptySourcesCountAsZeroBeyondTheirEnd) {
  OldBlock old;
  old.count(1);
  old.question(0, "Cut short");
  old.answers(0, 2);
  old.answer(0, 0, "Kept");
  old.answer(0, 1, "Beyond the end");
  TestTempDir dir;
  // The count of 2 at 3122 survives the cut at 3192, as does "Kept" at 3162; answer 1 at 3222 is
  // lost and reads as zeros.
  dir.write("SHORT.BBS", old.bytes.substr(0, 3162 + 30));  // ends inside answer 0
  dir.write("EMPTY.BBS", "");
  std::string out;
  // The source on disk is SHORT.BBS, so the open must match "short.BBS" despite its case, while
  // the target takes the argument's spelling.
  EXPECT_EQ(upgrade_in(dir, {"tallyupgrade", "short"}, out), upgrade_exit_completed);
  EXPECT_NE(out.find("\n\r \u25a0 Get the FileName from the command Line"), std::string::npos);
  std::vector<BoothRecord> records = records_of(dir.read("short.QST"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(field_text(records[0].answers[0]), "Kept");
  EXPECT_EQ(field_text(records[0].answers[1]), "");

  // The extension only gets dropped, so this reads EMPTY.BBS. With a question count of 0 the loop
  // never runs, and the empty temporary file is still renamed to the target.
  EXPECT_EQ(upgrade_in(dir, {"tallyupgrade", "EMPTY.OLD"}, out), upgrade_exit_completed);
  EXPECT_TRUE(dos_file_exists(dir / "EMPTY.QST"));
  EXPECT_EQ(dir.read("EMPTY.QST"), "");
  EXPECT_EQ(out.find("Convert Question"), std::string::npos);
}

TEST(Upgrade, MissingSourceCreatesNoTargetAndLeavesAnExistingOne) {
  TestTempDir dir;
  std::string out;
  EXPECT_EQ(upgrade_in(dir, {"tallyupgrade", "VOTES.OLD"}, out), upgrade_exit_source_missing);
  EXPECT_FALSE(dos_file_exists(dir / "VOTES.QST"));
  // The console says which file could not be opened and ends its line.
  EXPECT_NE(out.find("\u25a0 Open Source File\n\r \u25a0 Unable to open \""), std::string::npos)
      << out;
  EXPECT_EQ(out.substr(out.size() - 2), "\n\r") << out;

  // The source is opened before the target is looked at, so with both conditions present the
  // missing source decides the exit code.
  dir.write("TALLYBOX.QST", booth_file_bytes(2, {}));
  EXPECT_EQ(upgrade_in(dir, {"tallyupgrade"}, out), upgrade_exit_source_missing);
  EXPECT_EQ(dir.read("TALLYBOX.QST"), booth_file_bytes(2, {}));
}

TEST(Upgrade, AnExistingBoothFileIsNeverReplaced) {
  // Its callers' marks belong to its questions: the converted questions
  // would inherit them. Whether a door holds it or not.
  OldBlock old;
  old.count(1);
  for (bool held : {false, true}) {
    TestTempDir dir;
    dir.write("TALLYBOX.BBS", old.bytes);
    dir.write("TALLYBOX.QST", booth_file_bytes(2, {}));
    DosFile door_node;
    if (held) ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", door_node), DosStatus::ok);
    std::string out;
    EXPECT_EQ(upgrade_in(dir, {"tallyupgrade"}, out), upgrade_exit_target_exists);
    dos_close(door_node);
    EXPECT_EQ(dir.read("TALLYBOX.QST"), booth_file_bytes(2, {}));
    EXPECT_NE(out.find("\"TALLYBOX.QST\" exists already"), std::string::npos) << out;
    // The refusal comes before the source is read and before the temporary file is created.
    EXPECT_EQ(out.find("Reading Source File"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "TALLYBOX.UPG"));
  }
}

TEST(Upgrade, ATargetThatCannotBeCreatedGetsNothingWritten) {
  OldBlock old;
  old.count(1);
  TestTempDir dir;
  dir.write("TALLYBOX.BBS", old.bytes);
  // Something planted at the temporary name is not opened, followed or
  // removed.
  ASSERT_EQ(::symlink("/dev/null", (dir / "TALLYBOX.UPG").c_str()), 0);
  std::string out;
  // Creating must fail on any existing name, even a link. Had the link been followed, the writes
  // would have vanished into /dev/null and the run could have reported success.
  EXPECT_EQ(upgrade_in(dir, {"tallyupgrade"}, out), upgrade_exit_target_not_creatable);
  EXPECT_FALSE(std::filesystem::exists(dir / "TALLYBOX.QST"));
  EXPECT_NE(out.find("\n\r \u25a0 Unable to create \"TALLYBOX.UPG\""), std::string::npos) << out;
  EXPECT_EQ(out.find("Reading Source File"), std::string::npos);
}

}  // namespace
