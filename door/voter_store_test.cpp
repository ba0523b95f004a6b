/*
 * Tests registering and reloading callers against real voter files in a scratch directory. Most
 * tests write a file byte by byte, run an operation on it and compare the returned status,
 * position and marks, and then the file itself. Records are compared in their encoded form, so a
 * difference in any stored byte counts.
 */
#include "door/voter_store.h"

#include <gtest/gtest.h>

#include "door/testing/door_fixtures.h"

namespace {

// Each test gets its own directory and therefore starts without a voter file. `name` is built from
// `dir`, so `dir` has to be declared first.
class VoterStoreTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string name = dir.file("TALLYBOX.USR");
  OpenWait policy{0, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(VoterStoreTest, FirstCallerCreatesTheFileWithOneRecord) {
  // Starts with another name and a mark, to show that registering replaces the whole record and
  // lets no old mark through.
  VoterRecord record = make_voter("junk", {3});
  std::int16_t index = -1;
  ASSERT_EQ(register_voter_record(name, "Ann Caller", record, index, policy), VoterStatus::ok);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(read_bytes(name), voter_bytes(make_voter("Ann Caller")));
  EXPECT_EQ(voter_bytes(record), voter_bytes(make_voter("Ann Caller")));
}

TEST_F(VoterStoreTest, KnownCallersGetTheirMarksAndNewOnesAreAppended) {
  // Only Ann has mark 4, so that mark shows whose record came back.
  const std::string before =
      voter_bytes(make_voter("Ann Caller", {0, 4})) + voter_bytes(make_voter("Bob Caller", {1}));
  write_bytes(name, before);
  struct Case {
    const char* name;
    std::int16_t index;
    std::size_t file_size;
    bool marked_4;
  };
  // Names are matched byte for byte: a change of letter case is a new voter.
  const Case cases[] = {
      {"Ann Caller", 0, 2, true},
      {"Bob Caller", 1, 2, false},
      {"ann caller", 2, 3, false},
      {"Ann Caller", 0, 3, true},
  };
  // The cases share one file and depend on their order: the third appends a record, so the fourth
  // finds Ann at 0 in a file that now has three.
  for (const Case& c : cases) {
    VoterRecord record;
    std::int16_t index = -1;
    ASSERT_EQ(register_voter_record(name, c.name, record, index, policy), VoterStatus::ok)
        << c.name;
    EXPECT_EQ(index, c.index) << c.name;
    EXPECT_EQ(record.voted[4] != 0, c.marked_4) << c.name;
    EXPECT_EQ(read_bytes(name).size(), c.file_size * VoterRecordSize) << c.name;
  }
  // The old records must be unchanged and the new one must carry no marks.
  EXPECT_EQ(read_bytes(name), before + voter_bytes(make_voter("ann caller")));
}

// Names that share their first bytes with others, and a record whose name
// has bytes left after its end (as files from older programs have): each
// caller finds their own record and no other.
TEST_F(VoterStoreTest, NamesSharingTheirStartAreToldApart) {
  std::string leftover = voter_bytes(make_voter("Bob"));
  leftover.replace(4, 6, "x Tail");  // "Bob\0x Tail": the name is still "Bob"
  const std::string before =
      voter_bytes(make_voter("Caller 00001")) + voter_bytes(make_voter("Caller 0")) +
      voter_bytes(make_voter("Caller")) + leftover + voter_bytes(make_voter("Caller 00001 Jr"));
  write_bytes(name, before);
  const struct {
    const char* name;
    std::int16_t index;
  } cases[] = {{"Caller 00001", 0},    {"Caller 0", 1},     {"Caller", 2}, {"Bob", 3},
               {"Caller 00001 Jr", 4}, {"Caller 00002", 5}, {"Calle", 6}};
  // The first five names are found at 0 to 4. The last two are new and are appended in turn at 5
  // and 6, which makes seven records in all.
  for (const auto& c : cases) {
    VoterRecord record;
    std::int16_t index = -1;
    ASSERT_EQ(register_voter_record(name, c.name, record, index, policy), VoterStatus::ok)
        << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  EXPECT_EQ(read_bytes(name).size(), 7 * VoterRecordSize);
}

TEST_F(VoterStoreTest, NewRecordAfterAPartialRecordIsWhereAVoteFindsIt) {
  const std::string whole = voter_bytes(make_voter("Ann Caller"));
  // The 100 stray bytes must be cut off. Appended after them, the record would start at 336
  // instead of 236, and position 1 would not lead to it.
  write_bytes(name, whole + std::string(100, 'Z'));
  VoterRecord record;
  std::int16_t index = -1;
  ASSERT_EQ(register_voter_record(name, "Cy Caller", record, index, policy), VoterStatus::ok);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(read_bytes(name), whole + voter_bytes(make_voter("Cy Caller")));
  // Stands in for a vote: the same record at the same position, now with mark 7.
  write_bytes(name, whole + voter_bytes(make_voter("Cy Caller", {7})));

  // The next call finds the caller, marks and all.
  VoterRecord again;
  ASSERT_EQ(register_voter_record(name, "Cy Caller", again, index, policy), VoterStatus::ok);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(again.voted[7], 1);
}

TEST_F(VoterStoreTest, AFullFileAdmitsItsCallersAndRefusesNewOnes) {
  std::string full;
  full.reserve(static_cast<std::size_t>(MaxVoterRecords) * VoterRecordSize);
  for (int i = 0; i < MaxVoterRecords; ++i) {
    // The remainder keeps each mark within the questions a record has room for, while the caller
    // numbers run much higher.
    full += voter_bytes(make_voter("Caller " + std::to_string(i), {i % MaxBoothRecords}));
  }
  write_bytes(name, full);

  VoterRecord record;
  std::int16_t index = -1;
  // The last record in the file, so the search has to reach the very end before the file counts as
  // full.
  ASSERT_EQ(register_voter_record(name, "Caller 29999", record, index, policy), VoterStatus::ok);
  EXPECT_EQ(index, 29999);
  EXPECT_EQ(record.voted[29999 % MaxBoothRecords], 1);
  EXPECT_EQ(register_voter_record(name, "Newcomer", record, index, policy), VoterStatus::full);
  // The refusal must leave the file at its old length.
  EXPECT_EQ(read_bytes(name).size(), full.size());
}

TEST_F(VoterStoreTest, LongNamesAreStoredCutAndFoundAgain) {
  const std::string long_name(50, 'N');
  VoterRecord record;
  std::int16_t index = -1;
  ASSERT_EQ(register_voter_record(name, long_name, record, index, policy), VoterStatus::ok);
  // The second call must cut the 50 letters to the same 35 before searching. Comparing the full
  // name would find nothing and append a second record.
  ASSERT_EQ(register_voter_record(name, long_name, record, index, policy), VoterStatus::ok);
  EXPECT_EQ(read_bytes(name).size(), VoterRecordSize);
  EXPECT_EQ(field_text(record.voter_name), std::string(35, 'N'));
}

TEST_F(VoterStoreTest, AFullFileWithoutTheCallerLeavesTheListItsCopy) {
  std::string full;
  full.reserve(static_cast<std::size_t>(MaxVoterRecords) * VoterRecordSize);
  for (int i = 0; i < MaxVoterRecords; ++i) full += voter_bytes(make_voter(std::to_string(i)));
  write_bytes(name, full);
  const VoterRecord bob = make_voter("Bob Caller", {3});
  VoterRecord record = bob;
  // Position 1 exists but belongs to the voter named "1". The load must check the name there, then
  // search the rest, and leave both the record and the index alone when Bob is nowhere.
  std::int16_t index = 1;
  EXPECT_EQ(load_voter_record(name, record, index, policy), VoterStatus::not_found);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(voter_bytes(record), voter_bytes(bob));
  EXPECT_EQ(read_bytes(name).size(), full.size());
}

}  // namespace
