// Export and import in-process between two systems whose links drop files
// straight into each other's inbound directory, the booth files held as the
// door holds them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/step_seam.h"
#include "net/booth_hold.h"
#include "net/door_view.h"
#include "net/net_commands.h"
#include "net/poll_upkeep.h"
#include "net/side_file.h"
#include "net/signing.h"
#include "net/testing/star_network.h"
#include "platform/testing/temp_dir.h"

namespace {

// The hub of a star of two is the origin here, its one leaf the receiver.
struct TwoSystems : StarNetwork {
  // Both references bind to elements that the StarNetwork(2) base constructor has already set up,
  // since a base is built before its derived members. They hold only while `systems` keeps its
  // storage.
  NetConfig& origin = systems[0];
  NetConfig& receiver = systems[1];
  std::string origin_data = data[0], receiver_data = data[1];

  TwoSystems() : StarNetwork(2) {}

  // Anything that isn't exactly the origin's directory counts as system 1, so pass only one of the
  // two stored paths.
  int index_of(const std::string& d) const { return d == origin_data ? 0 : 1; }
  std::string booth_path(const std::string& d) const {
    return StarNetwork::booth_path(index_of(d));
  }
  void write_booths(const std::string& d, const std::vector<BoothRecord>& records) {
    StarNetwork::write_booths(index_of(d), records);
  }
  std::vector<BoothRecord> read_booths(const std::string& d) {
    return StarNetwork::read_booths(index_of(d));
  }
};

TEST(NetImport, WaitsForADoorMidVoteAndKeepsItsVote) {
  TwoSystems s;
  s.write_booths(s.origin_data, {booth("Network question", 100, 3)});
  s.write_booths(s.receiver_data, {booth("Local question", 200)});
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1000), net_exit_done);
  // Taken after the export and before the import, so a difference seen later can only come from
  // the import itself.
  const SideState before = s.side(1);

  // The door has read the record and holds the file to count its vote.
  DosFile door;
  ASSERT_EQ(dos_open(s.booth_path(s.receiver_data), "r+b", door), DosStatus::ok);
  // Atomic because this thread reads it while the import still runs. `result` can be a plain
  // variable since it is read only after join().
  std::atomic<bool> finished{false};
  NetExit result = net_exit_usage;
  std::thread import([&] {
    result = run_import(s.receiver, s.receiver_data, 1001);
    finished = true;
  });
  // Gives the import time to reach the held booth file, so that the two checks below look at it
  // while it waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(finished) << "import went ahead while the door held the booth file";
  EXPECT_EQ(encode_side(s.side(1)), encode_side(before)) << "the side file changed meanwhile";
  // The door writes back record 0 with one vote. An import that had read the file before this and
  // rewrote it later would put the count back to 0.
  BoothRecord voted = booth("Local question", 200, 1);
  ASSERT_TRUE(write_held_booth(door, 0, voted));
  // Closing has to come before the join, or this thread would wait for an import that is itself
  // waiting for the file.
  dos_close(door);
  import.join();
  EXPECT_EQ(result, net_exit_done);

  // The local booth keeps slot 0 and the imported question is appended as slot 1, so a record the
  // door already knows by position does not move.
  const std::vector<BoothRecord> records = s.read_booths(s.receiver_data);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].votes[0], 1) << "the door's vote was lost";
  EXPECT_EQ(field_text(records[1].question), "Network question");
  EXPECT_EQ(records[1].votes[0], 0) << "the booth file keeps this system's counts only";

  // The origin's 3 votes show up here although the booth record holds 0: totals from elsewhere are
  // kept apart from the board's own counts and joined only when asked for.
  const NetworkTotals network = network_totals(s.receiver_data, "NETVOTE", records[1]);
  EXPECT_TRUE(network.network_question);
  EXPECT_FALSE(network.originates_here);
  EXPECT_EQ(network.votes[0], 3);
  EXPECT_EQ(network.total_votes, 3);
  const NetworkTotals local = network_totals(s.receiver_data, "NETVOTE", records[0]);
  EXPECT_TRUE(local.originates_here);
  EXPECT_EQ(local.votes[0], 1);
}

TEST(NetImport, QuestionsWaitForRoomAndClosingsDeleteWithoutComingBack) {
  TwoSystems s;
  s.write_booths(s.origin_data, {booth("Network question", 100, 3)});
  std::vector<BoothRecord> full;
  for (int n = 0; n < MaxBoothRecords; ++n)
    full.push_back(booth("Local " + std::to_string(n), 300 + n));
  s.write_booths(s.receiver_data, full);
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1000), net_exit_done);
  // With every slot taken the import reports a refusal and leaves the booth file at its full size,
  // neither dropping a local question nor growing past the limit.
  EXPECT_EQ(run_import(s.receiver, s.receiver_data, 1001), net_exit_refused);
  EXPECT_EQ(s.read_booths(s.receiver_data).size(), static_cast<std::size_t>(MaxBoothRecords));

  // The sysop packed questions away: the network's take no record of the
  // room kept for this board's own callers.
  full.resize(MaxBoothRecords - KeptForOwnCallers - 1);
  // One slot short of the network's ceiling: the waiting question brings the file to
  // MaxBoothRecords - KeptForOwnCallers, exactly the size checked below.
  s.write_booths(s.receiver_data, full);
  EXPECT_EQ(run_import(s.receiver, s.receiver_data, 1002), net_exit_done)
      << "the waiting question needs no new file";
  std::vector<BoothRecord> records = s.read_booths(s.receiver_data);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(MaxBoothRecords - KeptForOwnCallers));
  EXPECT_EQ(field_text(records.back().question), "Network question");

  // Deleted on its origin: closed everywhere, and PACK's removal is final.
  BoothRecord deleted = booth("Network question", 100, 3);
  // Text and number stay the same, so the export sees the known question with its deleted flag
  // set, not a new one.
  deleted.deleted = 1;
  s.write_booths(s.origin_data, {deleted});
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1003), net_exit_done);
  ASSERT_EQ(run_import(s.receiver, s.receiver_data, 1004), net_exit_done);
  records = s.read_booths(s.receiver_data);
  // The import only flags the record; taking it out of the file is left to PACK.
  EXPECT_TRUE(flag_set(records.back().deleted));
  // Plays the part of PACK. The slot is free again, so if the question stays away after the next
  // round, it is not for want of room.
  records.pop_back();
  s.write_booths(s.receiver_data, records);
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1005), net_exit_done);
  ASSERT_EQ(run_import(s.receiver, s.receiver_data, 1006), net_exit_done);
  EXPECT_EQ(s.read_booths(s.receiver_data).size(),
            static_cast<std::size_t>(MaxBoothRecords - KeptForOwnCallers - 1));
}

TEST(NetImport, OwnAnswersOnTheOriginReachTheOthers) {
  TwoSystems s;
  s.write_booths(s.origin_data, {booth("Network question", 100, 1)});
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1000), net_exit_done);
  ASSERT_EQ(run_import(s.receiver, s.receiver_data, 1001), net_exit_done);
  BoothRecord grown = booth("Network question", 100, 1);
  set_field_text(grown.answers[2], "Maybe");
  grown.answer_count = 3;
  // The vote on the new answer goes into the total as well: 1 earlier vote plus this one makes 2.
  grown.votes[2] = 1;
  grown.total_votes = 2;
  s.write_booths(s.origin_data, {grown});
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1002), net_exit_done);
  ASSERT_EQ(run_import(s.receiver, s.receiver_data, 1003), net_exit_done);
  const std::vector<BoothRecord> records = s.read_booths(s.receiver_data);
  // Still a single record: the added answer went into the existing question instead of arriving as
  // a second one.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].answer_count, 3);
  EXPECT_EQ(field_text(records[0].answers[2]), "Maybe");
  EXPECT_EQ(network_totals(s.receiver_data, "NETVOTE", records[0]).votes[2], 1);
}

// Set only in the forked child, so the parent's copy stays 0 and its own runs are not cut short.
int kill_at_step = 0;

void end_at_chosen_step(int step) {
  // _exit runs no destructors or exit handlers, so files stay just as the step left them. Status
  // 99 can't be mistaken for the child's 0 or 1.
  if (step == kill_at_step) _exit(99);
}

// Runs `command` in a child process that ends as if killed after step
// `step`. True when the child got there (false: it finished first).
template <typename Command>
bool killed_at(int step, Command command) {
  // The child works on a copy of memory but on the same directories, so the parent finds on disk
  // whatever the killed command left behind.
  const pid_t child = fork();
  if (child == 0) {
    kill_at_step = step;
    net_set_step_seam(end_at_chosen_step);
    // Leaving by _exit keeps the child from returning into the test and tearing down the fixture
    // the parent still uses.
    _exit(command() == net_exit_done ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 1) << "the command failed before step " << step;
  return WEXITSTATUS(status) == 99;
}

TEST(NetCrash, AKilledExportOrImportIsFinishedByTheNextRun) {
  for (const bool kill_export : {true, false}) {
    // Has no fixed end: if a command had 4 steps, rounds 1 to 4 would be killed and round 5 would
    // finish first, which breaks the loop. Steps added later are covered without a change here.
    for (int step = 1;; ++step) {
      // Built anew each round, so no leftovers from one kill point can help or hide the next.
      TwoSystems s;
      s.write_booths(s.origin_data, {booth("First", 100, 3), booth("Second", 101, 2)});
      s.write_booths(s.receiver_data, {booth("Local question", 200, 1)});
      auto do_export = [&] { return run_export(s.origin, s.origin_data, 1000); };
      auto do_import = [&] { return run_import(s.receiver, s.receiver_data, 1001); };
      if (kill_export) {
        if (!killed_at(step, do_export)) break;
        // The parent repeats the same export over the child's remains; the import further down
        // then has to find a complete delivery.
        ASSERT_EQ(do_export(), net_exit_done) << "step " << step;
      } else {
        ASSERT_EQ(do_export(), net_exit_done);
        if (!killed_at(step, do_import)) break;
      }
      ASSERT_EQ(do_import(), net_exit_done) << "step " << step;
      const std::vector<BoothRecord> records = s.read_booths(s.receiver_data);
      // One local question plus two from the network. A lost question would give fewer than 3, one
      // imported twice would give more.
      ASSERT_EQ(records.size(), 3u) << (kill_export ? "export" : "import") << " step " << step;
      EXPECT_EQ(field_text(records[1].question), "First");
      EXPECT_EQ(field_text(records[2].question), "Second");
      // Stays at 2; counting the votes again on the second run would show 4.
      EXPECT_EQ(network_totals(s.receiver_data, "NETVOTE", records[2]).total_votes, 2);
      EXPECT_TRUE(std::filesystem::is_empty(s.receiver.inbound)) << "step " << step;
    }
  }
}

// Every other system would refuse it: it is not sent, and says so.
TEST(NetExport, AQuestionWithControlCharactersStaysHome) {
  TwoSystems s;
  s.write_booths(s.origin_data, {booth("Clear \x1b[2J", 100, 1), booth("Plain", 101, 1)});
  // Withholding one question does not fail the export, and the plain one beside it still travels.
  ASSERT_EQ(run_export(s.origin, s.origin_data, 1000), net_exit_done);
  ASSERT_EQ(run_import(s.receiver, s.receiver_data, 1001), net_exit_done);
  const std::vector<BoothRecord> records = s.read_booths(s.receiver_data);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(field_text(records[0].question), "Plain");
}

TEST(NetExport, RefusesAKeyFileOthersMayRead) {
  TwoSystems s;
  s.write_booths(s.origin_data, {booth("Network question", 100, 1)});
  ::chmod(s.origin.key_file.c_str(), 0644);
  EXPECT_EQ(run_export(s.origin, s.origin_data, 1000), net_exit_config);
  // The refusal comes before anything is delivered, not after a file has already gone out.
  EXPECT_TRUE(std::filesystem::is_empty(s.receiver.inbound));
}

}  // namespace

// A board brought over after an interrupted PACK of the DOS era has its
// booths only at .TMP: tallynet's hold puts them back before it makes an
// empty booth file, and tells its log.
TEST(NetImport, TheHoldPutsBackTheDosEraPacksCopyBeforeMakingABoothFile) {
  TestTempDir dir;
  // Two encoded records back to back, with no header, are the whole booth file.
  std::vector<std::uint8_t> copy(2 * BoothRecordSize);
  encode_booth(booth("First", 100), copy.data());
  encode_booth(booth("Second", 101), copy.data() + BoothRecordSize);
  // Built from iterators because encoded records may contain zero bytes, at which a C string would
  // end.
  dir.write("NETVOTE.TMP", std::string(copy.begin(), copy.end()));
  std::vector<std::string> told;
  DosFile f;
  ASSERT_EQ(hold_booth_file(dir / "NETVOTE.QST", f, 5,
                            [&](const std::string& line) { told.push_back(line); }),
            DosStatus::ok);
  std::vector<BoothRecord> records;
  // Reads through the handle the hold returned, so this checks the file actually held, not just
  // one lying in the directory.
  ASSERT_TRUE(read_held_booths(f, records));
  dos_close(f);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(field_text(records[1].question), "Second");
  // The copy must be gone once put back, leaving one set of booths, and the log gets exactly one
  // line about it.
  EXPECT_FALSE(std::filesystem::exists(dir / "NETVOTE.TMP"));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("interrupted PACK of the DOS era"), std::string::npos) << told[0];
}
