// Four systems in a star (hub 0, leaves 1 to 3) as the network lives it:
// a dishonest member that copies another's question, one that floods the
// network with invented questions, a system reinstalled from nothing, and
// one whose side file comes back from an older copy.
#include <gtest/gtest.h>

#include "net/local_identity.h"
#include "net/poll_upkeep.h"
#include "net/testing/star_network.h"

namespace {

constexpr int Hub = 0, Victim = 1, Dishonest = 2, Bystander = 3;

TEST(NetTrust, ACopiedTextAndItsClosingLeaveTheVictimsQuestionAlone) {
  StarNetwork net(4);
  net.write_booths(Victim, {booth("Best editor?", 500, 3, "Vic")});
  net.round();
  net.round();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(net.shown_yes(i, "Best editor?"), 3) << "system " << i;

  // The dishonest member's own program sends the victim's text, creator and
  // time as a question of its own (a lower serial, so first in any map), with
  // votes, and then closes it.
  const BoothRecord original = *net.record(Victim, "Best editor?");
  PollEntry copy;
  copy.id = {net.systems[Dishonest].self, 1};
  copy.system = copy.id.origin;
  copy.version = 1;
  copy.text = question_text_of(original);
  copy.counts = {100, 0};
  copy.total = 100;
  net.sign_as(Dishonest, copy);
  net.send_to_hub(Dishonest, {copy});
  net.round();
  net.round();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(net.shown_yes(i, "Best editor?"), 3) << "system " << i << " took the copy's votes";
  }
  PollEntry closing;
  closing.id = copy.id;
  closing.system = copy.system;
  closing.version = 2;
  closing.closed = true;
  net.sign_as(Dishonest, closing);
  net.send_to_hub(Dishonest, {closing});
  net.round();
  net.round();
  for (int i = 0; i < 4; ++i) {
    const auto r = net.record(i, "Best editor?");
    ASSERT_TRUE(r) << "system " << i << " lost the victim's question";
    EXPECT_EQ(net.shown_yes(i, "Best editor?"), 3) << "system " << i;
    const NetworkTotals t = network_totals(net.data[static_cast<std::size_t>(i)], "NETVOTE", *r);
    EXPECT_TRUE(t.network_question) << "system " << i;
    EXPECT_EQ(t.originates_here, i == Victim) << "system " << i;
  }
  const auto victims = net.read_booths(Victim);
  ASSERT_FALSE(victims.empty());
  EXPECT_EQ(victims[0].created, 500u);
  EXPECT_FALSE(flag_set(victims[0].deleted));
  for (const auto& [id, q] : net.side(Victim).poll.questions) {
    if (id.origin == net.systems[Victim].self) {
      EXPECT_FALSE(q.closed()) << "the victim closed its own question";
    }
  }
  // The copy was just another question: placed as a record of its own, and
  // that record closed.
  EXPECT_TRUE(net.record(Bystander, "Best editor?", true));
}

TEST(NetTrust, AFloodOfInventedQuestionsIsRefusedForItsSenderOnly) {
  StarNetwork net(4);
  net.write_booths(Victim, {booth("Honest question", 600, 2)});
  net.round();
  std::vector<PollEntry> flood;
  for (std::uint32_t n = 1; n <= 3000; ++n) {
    PollEntry e;
    e.id = {net.systems[Dishonest].self, n};
    e.system = e.id.origin;
    e.version = 1;
    e.text = QuestionText{"Invented " + std::to_string(n), {"A", "B"}, "Bot", n, false, false};
    e.counts = {0, 0};
    net.sign_as(Dishonest, e);
    flood.push_back(e);
  }
  // Relayed in the same file: the victim's own entry with a newer count.
  net.write_booths(Victim, {booth("Honest question", 600, 5)});
  ASSERT_EQ(net.export_from(Victim), net_exit_done);
  std::filesystem::remove_all(net.systems[Hub].inbound);
  std::filesystem::create_directories(net.systems[Hub].inbound);
  for (const auto& [id, q] : net.side(Victim).poll.questions) {
    flood.push_back(q.entries.at(net.systems[Victim].self));
  }
  net.send_to_hub(Dishonest, flood);
  EXPECT_EQ(net.import_at(Hub), net_exit_refused);
  EXPECT_EQ(net.export_from(Hub), net_exit_done);
  for (int i : {Victim, Dishonest, Bystander}) net.import_at(i);
  const SideState hub = net.side(Hub);
  std::size_t dishonest_questions = 0;
  for (const auto& [id, q] : hub.poll.questions)
    dishonest_questions += id.origin == net.systems[Dishonest].self;
  EXPECT_EQ(dishonest_questions, 0u);
  EXPECT_LT(net.read_booths(Bystander).size(), 5u);
  EXPECT_EQ(net.shown_yes(Bystander, "Honest question"), 5)
      << "the others' entries were refused too";
  // The honest members go on as before.
  net.write_booths(Bystander,
                   {*net.record(Bystander, "Honest question"), booth("Later one", 700, 1)});
  net.round();
  EXPECT_EQ(net.shown_yes(Victim, "Later one"), 1);
}

// The true totals of every question on every system, as the doors show them.
std::map<std::string, int> shown_everywhere(StarNetwork& net,
                                            const std::vector<std::string>& questions) {
  std::map<std::string, int> seen;
  for (int i = 0; i < static_cast<int>(net.systems.size()); ++i) {
    for (const std::string& q : questions) {
      const int yes = net.shown_yes(i, q);
      auto [it, first] = seen.emplace(q, yes);
      EXPECT_EQ(yes, it->second) << q << " on system " << i;
    }
  }
  return seen;
}

TEST(NetRecovery, AReinstalledSystemGetsItsPastBackAndGivesNoIdAgain) {
  StarNetwork net(4);
  net.write_booths(Victim, {booth("Reinstalled origin", 800, 2)});
  net.write_booths(Bystander, {booth("Elsewhere", 801, 1)});
  net.round();
  net.set_yes(Victim, 1, 4);  // four callers of the victim voted on the other's question
  net.round();
  net.round();
  const std::set<QuestionId> before = net.own_ids(Victim);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(shown_everywhere(net, {"Reinstalled origin", "Elsewhere"}),
            (std::map<std::string, int>{{"Reinstalled origin", 2}, {"Elsewhere", 5}}));

  // A fresh data directory: configuration and key kept, nothing else.
  std::filesystem::remove_all(net.data[Victim]);
  std::filesystem::create_directories(net.data[Victim]);
  net.round();
  net.round();
  EXPECT_EQ(shown_everywhere(net, {"Reinstalled origin", "Elsewhere"}),
            (std::map<std::string, int>{{"Reinstalled origin", 2}, {"Elsewhere", 5}}));
  const auto back = net.record(Victim, "Reinstalled origin");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->votes[0], 2) << "its own votes did not come back";
  EXPECT_TRUE(network_totals(net.data[Victim], "NETVOTE", *back).originates_here);

  // A new question there gets an id never given before, and travels.
  net.add_record(Victim, booth("Second question?", 802, 1));
  net.round();
  net.round();
  const std::set<QuestionId> after = net.own_ids(Victim);
  EXPECT_EQ(after.size(), 2u);
  for (const QuestionId& id : before) EXPECT_TRUE(after.count(id));
  EXPECT_EQ(shown_everywhere(net, {"Reinstalled origin", "Elsewhere", "Second question?"}),
            (std::map<std::string, int>{
                {"Reinstalled origin", 2}, {"Elsewhere", 5}, {"Second question?", 1}}));
}

TEST(NetRecovery, ASideFileLostOrPutBackFromAnOlderCopyConverges) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost" : "older copy");
    StarNetwork net(4);
    net.write_booths(Victim, {booth("Kept question", 900, 2)});
    net.round();
    net.round();
    const std::string side = side_file_path(net.data[Victim], "NETVOTE");
    std::filesystem::copy_file(side, side + ".old");
    net.set_yes(Victim, 0, 6);
    net.add_record(Victim, booth("After the copy", 901, 3));
    net.round();
    net.round();
    const std::set<QuestionId> before = net.own_ids(Victim);
    ASSERT_EQ(before.size(), 2u);

    std::filesystem::remove(side);
    if (!lost) std::filesystem::rename(side + ".old", side);
    // The booth file stays as it was; the victim's callers go on voting.
    net.add_record(Victim, booth("Newest", 902, 1));
    net.round();
    net.round();
    EXPECT_EQ(
        shown_everywhere(net, {"Kept question", "After the copy", "Newest"}),
        (std::map<std::string, int>{{"Kept question", 6}, {"After the copy", 3}, {"Newest", 1}}));
    std::set<QuestionId> open_ids;
    for (const auto& [id, q] : net.side(Hub).poll.questions) {
      if (id.origin == net.systems[Victim].self && !q.closed()) open_ids.insert(id);
    }
    EXPECT_EQ(open_ids.size(), 3u) << "a question of the victim came twice, or went";
    for (const QuestionId& id : before) EXPECT_TRUE(open_ids.count(id));
    for (int i = 0; i < 4; ++i) {
      int live = 0;
      for (const BoothRecord& r : net.read_booths(i)) live += !flag_set(r.deleted);
      EXPECT_EQ(live, 3) << "system " << i;
    }
  }
}

TEST(NetRecovery, AClockSetBackChangesNothing) {
  StarNetwork net(3);
  net.write_booths(1, {booth("Clocked", 950, 1)});
  net.round();
  net.now -= 100000;  // a year or so back
  net.write_booths(1, {booth("Clocked", 950, 7)});
  net.round();
  EXPECT_EQ(net.shown_yes(2, "Clocked"), 7);
}

}  // namespace

namespace {

TEST(NetBounds, AClosedQuestionIsPrunedAfterTheGraceAndALateFileCannotBringItBack) {
  StarNetwork net(3);
  net.write_booths(1, {booth("Soon closed", 990, 2)});
  net.round();
  // A file of the hub with the open question, kept to come back late.
  std::vector<std::vector<std::uint8_t>> late;
  net.set_yes(1, 0, 3);
  ASSERT_EQ(net.export_from(1), net_exit_done);
  ASSERT_EQ(net.import_at(0), net_exit_done);
  ASSERT_EQ(net.export_from(0), net_exit_done);
  for (const std::string& name : net.inbound_names(2)) {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(read_file_bytes(net.systems[2].inbound + "/" + name, 1 << 20, bytes),
              FileBytesStatus::ok);
    late.push_back(bytes);
  }
  ASSERT_EQ(net.import_at(1), net_exit_done);
  ASSERT_EQ(net.import_at(2), net_exit_done);
  ASSERT_FALSE(late.empty());
  auto records = net.read_booths(1);
  records[0].deleted = 1;
  net.write_booths(1, records);
  net.round();
  net.round();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(net.record(i, "Soon closed", true)) << "system " << i << " did not close it";
    EXPECT_EQ(net.side(i).poll.questions.size(), 1u) << "the closing alone is kept";
  }
  net.now += static_cast<std::time_t>(ClosedGraceSeconds) + 1;
  net.round();
  for (int i = 0; i < 3; ++i) {
    const SideState side = net.side(i);
    EXPECT_TRUE(side.poll.questions.empty()) << "system " << i;
    EXPECT_TRUE(side.closed_at.empty()) << "system " << i;
  }
  // The sysop packs the closed record away; then the old file arrives.
  for (int i = 0; i < 3; ++i) net.write_booths(i, {});
  for (std::size_t k = 0; k < late.size(); ++k) {
    std::string error;
    ASSERT_TRUE(write_file_atomically(
        net.systems[2].inbound + "/late-" + std::to_string(k) + ".tnx", late[k], error));
  }
  EXPECT_EQ(net.import_at(2), net_exit_done);
  EXPECT_TRUE(net.read_booths(2).empty()) << "a pruned question came back";
  EXPECT_TRUE(net.side(2).poll.questions.empty());
}

}  // namespace

namespace {

// A member's own valid questions, as many as a board holds: each board takes
// its share of them, and the rest wait; the victim still adds its own.
TEST(NetBounds, AMembersQuestionsTakeOnlyItsShareOfEveryBoard) {
  StarNetwork net(4);
  std::vector<PollEntry> many;
  for (std::uint32_t n = 1; n <= 250; ++n) {
    PollEntry e;
    e.id = {net.systems[Dishonest].self, n};
    e.system = e.id.origin;
    e.version = 1;
    e.text = QuestionText{"Mine " + std::to_string(n), {"A", "B"}, "Bot", n, false, false};
    e.counts = {0, 0};
    net.sign_as(Dishonest, e);
    many.push_back(e);
  }
  net.send_to_hub(Dishonest, many);
  net.round(net_exit_done, true);  // the rest "wait for room"
  for (int i : {Hub, Victim, Bystander}) {
    EXPECT_EQ(static_cast<int>(net.read_booths(i).size()), MaxPlacedPerOrigin) << "system " << i;
  }
  net.add_record(Victim, booth("Still room here", 800, 1));
  net.round(net_exit_done, true);
  EXPECT_EQ(net.shown_yes(Bystander, "Still room here"), 1);
}

// An origin that keeps 20 questions open and closes 30 a day, every day:
// past the day its held questions (open, and closed within the 90 days)
// pass 1000, its new questions still reach everyone and nothing is refused.
TEST(NetBounds, AnHonestOriginClosesDailyForMonthsWithinItsLimits) {
  StarNetwork net(3);
  std::vector<BoothRecord> records;
  std::uint32_t made = 0;
  for (; made < 20; ++made) records.push_back(booth("Daily " + std::to_string(made), made));
  net.write_booths(1, records);
  net.round();
  for (int day = 0; day < 35; ++day) {
    net.now += 24 * 60 * 60;
    // Yesterday's closings PACKed away everywhere; today's closed and new.
    for (int i = 0; i < 3; ++i) {
      std::vector<BoothRecord> theirs = net.read_booths(i);
      std::erase_if(theirs, [](const BoothRecord& r) { return flag_set(r.deleted); });
      if (i == 1) {
        for (std::size_t k = 0; k < theirs.size(); ++k) theirs[k].deleted = 1;
        for (int k = 0; k < 30; ++k, ++made)
          theirs.push_back(booth("Daily " + std::to_string(made), made));
      }
      net.write_booths(i, theirs);
    }
    net.round();
    if (::testing::Test::HasFailure()) FAIL() << "day " << day;
  }
  EXPECT_GT(made, 1000u);
  EXPECT_EQ(net.shown_yes(2, "Daily " + std::to_string(made - 1)), 0) << "the last question";
  EXPECT_EQ(net.shown_yes(2, "Daily 0"), -1) << "closed long ago";
}

}  // namespace

namespace {

// A system away longer than the grace, its files lost meanwhile, comes back
// with a question the others pruned long ago: the range its origin gave up,
// signed by the origin, reaches it and closes the question there too.
TEST(NetBounds, WhatAnOriginGaveUpReachesASystemAwayLongerThanTheGrace) {
  StarNetwork net(3);
  net.write_booths(1, {booth("Long gone", 990, 2)});
  net.round();
  net.round();
  auto round_without_2 = [&] {
    ++net.now;
    EXPECT_EQ(net.export_from(1), net_exit_done);
    EXPECT_EQ(net.import_at(0), net_exit_done);
    EXPECT_EQ(net.export_from(0), net_exit_done);
    std::filesystem::remove_all(net.systems[2].inbound);  // lost while it is away
    std::filesystem::create_directories(net.systems[2].inbound);
    EXPECT_EQ(net.import_at(1), net_exit_done);
  };
  auto records = net.read_booths(1);
  records[0].deleted = 1;
  net.write_booths(1, records);
  round_without_2();
  round_without_2();
  EXPECT_TRUE(net.record(0, "Long gone", true)) << "the hub did not close it";
  net.now += static_cast<std::time_t>(ClosedGraceSeconds) + 1;
  round_without_2();
  round_without_2();
  ASSERT_TRUE(net.side(0).poll.questions.empty()) << "the hub did not prune it";
  ASSERT_TRUE(net.record(2, "Long gone")) << "the absent system lost it by itself";

  net.round(net_exit_done, true);  // its entries of the pruned question are refused
  net.round(net_exit_done, true);
  EXPECT_FALSE(net.record(2, "Long gone")) << "a zombie: open again on the returning system";
  EXPECT_TRUE(net.side(2).poll.questions.empty());
  EXPECT_FALSE(net.side(2).given_up.empty());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(net.record(i, "Long gone")) << "system " << i;
}

}  // namespace
