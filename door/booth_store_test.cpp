/*
 * Runs the booth store's read, scan, append and update functions against a real file in a scratch
 * directory. Tests put exact bytes in place, call one of the functions, then check both the status
 * it returns and the bytes left in the file, so a write that should not have happened shows up as
 * well. The fixture supplies two sample records, the file name and the open policy that the calls
 * share. The last tests cover the order of steps inside an update: compare, change, write, then a
 * step run while the file is still held.
 */
#include "door/booth_store.h"

#include <gtest/gtest.h>

#include "door/testing/door_fixtures.h"

namespace {

class BoothStoreTest : public ::testing::Test {
 protected:
  // Must stay declared before name, whose initializer calls dir.file(); members are built in
  // declaration order. GoogleTest builds a new fixture for each test.
  ScratchDir dir;
  std::string name = dir.file("TALLYBOX.QST");
  OpenWait policy{0, nullptr, nullptr, nullptr, nullptr};
  BoothRecord first = make_booth("First?", {"a", "b"}, {1, 2});
  // The unequal counts matter to the update tests: 5 votes on the third answer make one added vote
  // there come out as 6.
  BoothRecord second = make_booth("Second?", {"x", "y", "z"}, {0, 0, 5});
};

TEST_F(BoothStoreTest, MissingFileHasNoQuestionsUntilTheFirstAppendCreatesIt) {
  BoothRecord record;
  std::vector<ScannedBooth> records;
  EXPECT_EQ(read_booth_record(name, 0, record, policy), BoothStatus::open_failed);
  EXPECT_EQ(scan_booths(name, records, policy), BoothStatus::open_failed);
  EXPECT_FALSE(file_exists(name));

  // Starts at a value no append returns, so the 0 checked below must have been set by the call.
  int position = -1;
  ASSERT_EQ(append_booth_record(name, first, position, policy), BoothStatus::ok);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(read_bytes(name), booth_bytes(first));
}

TEST_F(BoothStoreTest, ScanAndReadIgnoreTrailingBytesThatAreNotAWholeRecord) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t records;
  };
  // The 612-byte case relies on a record being longer than that: the scan must succeed with no
  // records, not fail.
  const Case cases[] = {
      {"empty file", "", 0},
      {"one record", booth_bytes(first), 1},
      {"two records and a partial one", booth_file_bytes({first, second}) + std::string(100, 'Q'),
       2},
      {"a partial record only", std::string(612, 'Q'), 0},
  };
  for (const Case& c : cases) {
    write_bytes(name, c.bytes);
    std::vector<ScannedBooth> records;
    ASSERT_EQ(scan_booths(name, records, policy), BoothStatus::ok) << c.what;
    EXPECT_EQ(records.size(), c.records) << c.what;
    BoothRecord record;
    // Reads at the first position after the whole records. With two records and 100 spare bytes
    // that is position 2, where only the 100 bytes lie, so the read falls short.
    EXPECT_EQ(read_booth_record(name, static_cast<int>(c.records), record, policy),
              BoothStatus::read_short)
        << c.what;
  }
}

TEST_F(BoothStoreTest, AppendAfterAPartialRecordLandsAtAWholeRecordPosition) {
  const std::string whole = booth_file_bytes({first, second});
  write_bytes(name, whole + std::string(250, '\x7f'));

  int position = -1;
  const BoothRecord added = make_booth("Added?", {"yes", "no"});
  ASSERT_EQ(append_booth_record(name, added, position, policy), BoothStatus::ok);
  EXPECT_EQ(position, 2);
  // Comparing the whole file shows that the 250 stray bytes are gone: the new record starts where
  // they started and, being longer, covers them all.
  EXPECT_EQ(read_bytes(name), whole + booth_bytes(added));

  BoothRecord record;
  ASSERT_EQ(read_booth_record(name, 2, record, policy), BoothStatus::ok);
  EXPECT_EQ(booth_bytes(record), booth_bytes(added));
}

TEST_F(BoothStoreTest, AppendRefusesTheTwoHundredAndFirstRecord) {
  std::vector<BoothRecord> many(MaxBoothRecords, first);
  const std::string full = booth_file_bytes(many);
  write_bytes(name, full);
  int position = -1;
  EXPECT_EQ(append_booth_record(name, second, position, policy), BoothStatus::full);
  // The refusal has to come before any write, so the file is compared byte for byte.
  EXPECT_EQ(read_bytes(name), full);

  // One record fewer leaves exactly one free place, and the append must take it: the last valid
  // position is MaxBoothRecords - 1.
  many.pop_back();
  write_bytes(name, booth_file_bytes(many));
  ASSERT_EQ(append_booth_record(name, second, position, policy), BoothStatus::ok);
  EXPECT_EQ(position, MaxBoothRecords - 1);
}

TEST_F(BoothStoreTest, ScanNeverReadsPastTheTwoHundredthRecord) {
  // Five records over the limit: the scan still reports ok, but stops at the limit rather than
  // listing the surplus.
  std::vector<BoothRecord> many(MaxBoothRecords + 5, first);
  write_bytes(name, booth_file_bytes(many));
  std::vector<ScannedBooth> records;
  ASSERT_EQ(scan_booths(name, records, policy), BoothStatus::ok);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(MaxBoothRecords));
  EXPECT_EQ(records.back().position, MaxBoothRecords - 1);
}

TEST_F(BoothStoreTest, UpdateChangesTheRecordAsItIsInTheFileNow) {
  write_bytes(name, booth_file_bytes({first, second}));
  // The caller's copy has stale counts: the change applies to the file's
  // record.
  BoothRecord record = second;
  record.votes[0] = 9;
  record.total_votes = 9;
  // Receives the record just read from the file, not the caller's copy. The third answer goes from
  // 5 to 6 and the total from 5 to 6, while the stale 9s set above must vanish from both the file
  // and the caller's record.
  auto add_vote = [](BoothRecord& fresh) {
    ++fresh.votes[2];
    ++fresh.total_votes;
    return true;
  };
  ASSERT_EQ(update_booth_record(name, 1, record, add_vote, policy), BoothStatus::ok);
  BoothRecord expected = second;
  expected.votes[2] = 6;
  expected.total_votes = 6;
  EXPECT_EQ(booth_bytes(record), booth_bytes(expected));
  EXPECT_EQ(read_bytes(name), booth_file_bytes({first, expected}));
}

TEST_F(BoothStoreTest, UpdateWritesNothingWhenCancelledOrBeyondTheEnd) {
  const std::string bytes = booth_file_bytes({first});
  write_bytes(name, bytes);
  BoothRecord record = first;
  // Returning false from the change callback calls the update off before the write.
  auto refuse = [](BoothRecord&) { return false; };
  auto change = [](BoothRecord& fresh) {
    fresh.deleted = 1;
    return true;
  };
  EXPECT_EQ(update_booth_record(name, 0, record, refuse, policy), BoothStatus::cancelled);
  // With one record in the file, position 1 is the first beyond the end; a negative position gets
  // the same status.
  EXPECT_EQ(update_booth_record(name, 1, record, change, policy), BoothStatus::read_short);
  EXPECT_EQ(update_booth_record(name, -1, record, change, policy), BoothStatus::read_short);
  EXPECT_EQ(read_bytes(name), bytes);
  // An update must not create the file it fails to find, unlike an append.
  EXPECT_EQ(update_booth_record(dir.file("MISSING.QST"), 0, record, change, policy),
            BoothStatus::open_failed);
  EXPECT_FALSE(file_exists(dir.file("MISSING.QST")));
}

TEST_F(BoothStoreTest, UpdateRefusesWhenAnotherQuestionNowLiesAtThePosition) {
  // What the caller saw at position 1, against what lies there now (the
  // sysop packed the file, or put another question in its place).
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*differ)(BoothRecord&);
  };
  const Case cases[] = {
      {"question", [](BoothRecord& r) { set_field_text(r.question, "Second!"); }},
      {"creator", [](BoothRecord& r) { set_field_text(r.creator, "Other Sysop"); }},
      {"created", [](BoothRecord& r) { ++r.created; }},
  };
  const std::string bytes = booth_file_bytes({first, second});
  for (const Case& c : cases) {
    write_bytes(name, bytes);
    BoothRecord seen = second;
    // Alters what the caller remembers, not the file, so each round differs from the stored record
    // in one field only. Any one of the three must be enough to refuse the update.
    c.differ(seen);
    const BoothRecord before = seen;
    bool changed = false;
    bool held = false;
    auto change = [&](BoothRecord& fresh) {
      changed = true;
      ++fresh.total_votes;
      return true;
    };
    EXPECT_EQ(update_booth_record(name, 1, seen, change, policy, [&](DosFile&) { held = true; }),
              BoothStatus::moved)
        << c.what;
    // Neither callback may run once the records are found to differ; the caller's copy and the
    // file stay as they were too.
    EXPECT_FALSE(changed || held) << c.what;
    EXPECT_EQ(booth_bytes(seen), booth_bytes(before)) << c.what;
    EXPECT_EQ(read_bytes(name), bytes) << c.what;
  }
}

TEST_F(BoothStoreTest, TheStepAfterTheWriteRunsWhileNoOtherProgramCanOpenTheFile) {
  write_bytes(name, booth_file_bytes({first, second}));
  BoothRecord record = second;
  auto add_vote = [](BoothRecord& fresh) {
    ++fresh.votes[0];
    ++fresh.total_votes;
    return true;
  };
  // Starts as ok, so the access_denied expected below can only come from the step having run and
  // been refused the file.
  DosStatus other = DosStatus::ok;
  std::string written;
  auto while_held = [&](DosFile&) {
    DosFile file;
    other = dos_open(name, "r+b", file);
    if (other == DosStatus::ok) dos_close(file);
    // Taken during the hold, to show that the new record is already in the file when the step
    // runs.
    written = read_bytes(name);
  };
  ASSERT_EQ(update_booth_record(name, 1, record, add_vote, policy, while_held), BoothStatus::ok);
  EXPECT_EQ(other, DosStatus::access_denied);
  // The update also refreshes record, so it can serve as the expected content: first answer 0 to
  // 1, total 5 to 6.
  EXPECT_EQ(written, booth_file_bytes({first, record}));

  // A refused change runs no such step.
  bool ran = false;
  auto refuse = [](BoothRecord&) { return false; };
  EXPECT_EQ(update_booth_record(name, 1, record, refuse, policy, [&](DosFile&) { ran = true; }),
            BoothStatus::cancelled);
  EXPECT_FALSE(ran);
}

}  // namespace
