// A networked base that RESTORE puts back meets tallynet again: the
// network's totals come back and no id or file name is given twice.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "maint/pack.h"
#include "maint/restore.h"
#include "net/testing/star_network.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A whole networked base in a star: PACK backs it up, the network goes on,
// RESTORE 1 puts the base back; two rounds later it shows the network's
// totals again, with its questions once each and no id of its given twice.
constexpr int Hub = 0, Restored = 1, Other = 2;

TEST(BackupSide, ARestoredNetworkedBaseConvergesWithinTwoRoundsAndReusesNoId) {
  StarNetwork net(3);
  net.write_booths(Restored, {booth("Before the backup", 700, 2)});
  net.write_booths(Other, {booth("Elsewhere", 701, 1)});
  net.round();
  net.round();
  const std::string data = net.data[Restored];
  BoardFiles names = board_names(data + "/NETVOTE.QST");
  BoothRecord dropped = booth("Dropped here", 699);
  dropped.deleted = 1;  // for the PACK to have a record to drop
  net.add_record(Restored, dropped);
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, names), maint_exit_completed) << console.captured;
  ASSERT_TRUE(dos_file_exists(data + "/NETVOTE.B01/BOOTHS.NET")) << console.captured;

  // After the backup: votes there and elsewhere, a new question there.
  net.set_yes(Restored, 0, 5);
  net.add_record(Restored, booth("After the backup", 702, 3));
  net.set_yes(Other, 0, 4);
  net.round();
  net.round();
  const std::set<QuestionId> before = net.own_ids(Restored);
  ASSERT_EQ(before.size(), 2u);

  ToolConsole restoring = console_capture();
  ASSERT_EQ(restore_database(restoring, names, 1), maint_exit_completed) << restoring.captured;
  EXPECT_FALSE(net.record(Restored, "After the backup")) << "the booth file is the backup's";
  net.add_record(Restored, booth("After the restore", 703, 1));
  net.round();
  net.round();

  // A RESTORE takes back only what never left: the three votes cast after
  // the backup had been exported, and come back from the network on top of
  // the restored booth file; a question the backup lacks comes back from the
  // network with the counts the network held; the others' votes are the
  // network's.
  const std::map<std::string, int> truth{{"Before the backup", 5},
                                         {"Elsewhere", 4},
                                         {"After the backup", 3},
                                         {"After the restore", 1}};
  for (int i = 0; i < 3; ++i) {
    for (const auto& [question, yes] : truth) {
      EXPECT_EQ(net.shown_yes(i, question), yes) << question << " on system " << i;
    }
    int live = 0;
    for (const BoothRecord& r : net.read_booths(i)) live += !flag_set(r.deleted);
    EXPECT_EQ(live, 4) << "system " << i << ": a question twice, or gone";
  }
  const std::set<QuestionId> after = net.own_ids(Restored);
  for (const QuestionId& id : before) EXPECT_TRUE(after.count(id)) << "an id of its past lost";
  std::set<QuestionId> open;
  for (const auto& [id, q] : net.side(Hub).poll.questions) {
    if (id.origin == net.systems[Restored].self && !q.closed()) open.insert(id);
  }
  EXPECT_EQ(open.size(), 3u) << "an id given twice, or a question closed";
  for (const QuestionId& id : after) {
    if (!before.count(id)) {
      EXPECT_NE(serial_incarnation(id.serial), serial_incarnation(before.begin()->serial))
          << "the new question took an id of the old incarnation";
    }
  }
}

}  // namespace

namespace {

// The origin deletes its question and PACKs before any export; RESTORE puts
// back the pair the PACK backed up, the record deleted in it: the question
// is closed on every system, and stays closed.
TEST(BackupSide, AQuestionDeletedPackedAndRestoredStaysClosedEverywhere) {
  StarNetwork net(3);
  net.write_booths(Restored, {booth("Soon deleted", 710, 2), booth("Kept", 711, 1)});
  net.round();
  net.round();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(net.record(i, "Soon deleted")) << "system " << i;
  const std::string data = net.data[Restored];
  BoardFiles names = board_names(data + "/NETVOTE.QST");
  std::vector<BoothRecord> records = net.read_booths(Restored);
  records[0].deleted = 1;
  net.write_booths(Restored, records);
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, names), maint_exit_completed) << console.captured;
  ToolConsole restoring = console_capture();
  ASSERT_EQ(restore_database(restoring, names, 1), maint_exit_completed) << restoring.captured;
  net.round();
  net.round();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(net.record(i, "Soon deleted")) << "system " << i << ": it came back";
    EXPECT_EQ(net.shown_yes(i, "Kept"), 1) << "system " << i;
  }
}

}  // namespace

namespace {

// A vote cast after the backup left in a file the hub had not read yet when
// RESTORE put the base back; another vote came after the RESTORE. The hub's
// whole state brings the first vote back into the restored system's own
// entry, which it signs again at once with both votes: that entry goes to
// the hub although the one it replaces came from there.
TEST(BackupSide, AnOwnEntryComeBackAndSignedAgainReachesTheLinkItCameFrom) {
  StarNetwork net(2);
  net.write_booths(Restored, {booth("Voted on", 720)});
  net.round();
  net.round();
  const std::string data = net.data[Restored];
  BoardFiles names = board_names(data + "/NETVOTE.QST");
  BoothRecord dropped = booth("Dropped here", 719);
  dropped.deleted = 1;
  net.add_record(Restored, dropped);
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, names), maint_exit_completed) << console.captured;
  net.set_yes(Restored, 0, 1);
  ASSERT_EQ(net.export_from(Restored), net_exit_done);  // waits in the hub's inbound
  ToolConsole restoring = console_capture();
  ASSERT_EQ(restore_database(restoring, names, 1), maint_exit_completed) << restoring.captured;
  ASSERT_EQ(net.export_from(Restored), net_exit_done);
  net.set_yes(Restored, 0, 1);
  for (int n = 0; n < 3; ++n) net.round();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(net.shown_yes(i, "Voted on"), 2) << "system " << i;
}

}  // namespace

namespace {

int index_of(StarNetwork& net, int i, const std::string& question) {
  std::vector<BoothRecord> records = net.read_booths(i);
  for (std::size_t n = 0; n < records.size(); ++n)
    if (field_text(records[n].question) == question) return static_cast<int>(n);
  return -1;
}

// A defect not mended yet (tests/reliability/net_soak.py, KNOWN_STALE_PAST):
// two RESTOREs in a row. The hub's whole state answering the first restored
// side file is still on its way when the second RESTORE begins the side file
// afresh again, and the import run right after the RESTORE (before any
// export asks again) takes it as the second one's past although it lacks
// the vote the first one exported meanwhile. The hub keeps that vote, the
// restored system shows it gone, and neither ever sends it again. The file
// does not say which incarnation of its receiver it answers.
TEST(BackupSide, DISABLED_AWholeStateAnsweringAnEarlierRestoreIsNotTakenAsThePast) {
  StarNetwork net(2);
  net.write_booths(Hub, {booth("Asked at the hub", 730)});
  net.write_booths(Restored, {booth("Asked here", 731)});
  net.round();
  net.round();
  const std::string data = net.data[Restored];
  BoardFiles names = board_names(data + "/NETVOTE.QST");
  BoothRecord dropped = booth("Dropped here", 729);
  dropped.deleted = 1;
  net.add_record(Restored, dropped);
  ToolConsole console = console_capture();
  ASSERT_EQ(pack_database(console, names), maint_exit_completed) << console.captured;
  ToolConsole first = console_capture();
  ASSERT_EQ(restore_database(first, names, 1), maint_exit_completed) << first.captured;
  ASSERT_EQ(net.export_from(Restored), net_exit_done);  // begun afresh: asks for everything
  ASSERT_EQ(net.import_at(Hub), net_exit_done);
  ASSERT_EQ(net.export_from(Hub), net_exit_done);       // the whole state
  ASSERT_EQ(net.export_from(Restored), net_exit_done);  // asks again
  ASSERT_EQ(net.import_at(Hub), net_exit_done);
  const int voted = index_of(net, Restored, "Asked at the hub");
  ASSERT_GE(voted, 0);
  net.set_yes(Restored, static_cast<std::size_t>(voted), 1);
  ASSERT_EQ(net.import_at(Restored), net_exit_done);  // its past back: the vote leaves
  ASSERT_EQ(net.export_from(Hub), net_exit_done);     // the second answer, without the vote
  ToolConsole second = console_capture();
  ASSERT_EQ(restore_database(second, names, 1), maint_exit_completed) << second.captured;
  ASSERT_EQ(net.import_at(Restored), net_exit_done);  // as the manual says, after a RESTORE
  for (int n = 0; n < 4; ++n) net.round();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(net.shown_yes(i, "Asked at the hub"), 1) << "system " << i;
}

}  // namespace
