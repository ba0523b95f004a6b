// The exchange between the programs in a star of four (hub 0, leaves 1 to
// 3): quiet once the news is out, a lost file healed without waiting for
// traffic, and a member's signed words that reach no further than itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/exchange_file.h"
#include "net/testing/star_network.h"

namespace {

constexpr int Hub = 0, Victim = 1, Dishonest = 2, Bystander = 3;

std::vector<BoothRecord> one_each(StarNetwork& net) {
  net.write_booths(Victim, {booth("Shared", 100)});
  net.round();
  net.round();
  return net.read_booths(Bystander);
}

TEST(NetExchange, TheRoundAfterTheNewsCarriesAcknowledgementsThenNothing) {
  StarNetwork net(4);
  one_each(net);
  for (int i : {Victim, Dishonest, Bystander}) net.set_yes(i, 0, 1);
  net.round();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(net.shown_yes(i, "Shared"), 3) << "system " << i;
  net.round();
  EXPECT_GT(net.bytes_last_round, 0u);
  EXPECT_LT(net.bytes_last_round, 3u * 200) << "more than an acknowledgement per leaf";
  net.round();
  EXPECT_EQ(net.bytes_last_round, 0u) << "a quiet network still sends";
}

// A file lost in a quiet network, either way: the next export sends what
// was not acknowledged once more, and two rounds later every system shows it.
TEST(NetExchange, ALostFileHealsWithinTwoRoundsWithoutTraffic) {
  struct Case {
    const char* name;
    int voter;
    int losing;  // whose inbound loses the voter's file
  };
  for (const Case& c :
       {Case{"up to the hub", Victim, Hub}, Case{"down to a leaf", Hub, Bystander}}) {
    SCOPED_TRACE(c.name);
    StarNetwork net(4);
    one_each(net);
    net.set_yes(c.voter, 0, 2);
    ASSERT_EQ(net.export_from(c.voter), net_exit_done);
    const std::set<std::string> lost = net.inbound_names(c.losing);
    ASSERT_FALSE(lost.empty());
    for (const std::string& name : lost)
      std::filesystem::remove(net.systems[static_cast<std::size_t>(c.losing)].inbound + "/" + name);
    net.round();
    net.round();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(net.shown_yes(i, "Shared"), 2) << "system " << i;
  }
}

// Files a member writes by hand with its own key. Refused whole unless
// signed by the link they come from and meant for the receiver; a header of
// its own moves only its own link.
TEST(NetExchange, AMembersHeaderSpeaksForItsOwnLinkOnly) {
  StarNetwork net(4);
  one_each(net);
  const SideState before = net.side(Hub);
  struct Case {
    const char* name;
    int named_sender;
    int receiver;
  };
  for (const Case& c : {Case{"in the victim's name", Victim, Hub},
                        Case{"meant for another system", Dishonest, Bystander}}) {
    ExchangeFile file;
    file.network = "testpolls";
    file.base = "NETVOTE";
    file.sender = net.systems[static_cast<std::size_t>(c.named_sender)].self;
    file.receiver = net.systems[static_cast<std::size_t>(c.receiver)].self;
    file.written = static_cast<std::uint64_t>(net.now);
    file.header.incarnation = before.links.at(file.sender).incarnation;
    file.header.changes_from = file.header.changes_to = 1u << 30;
    file.header.received = 1u << 30;  // "received everything"
    SecretKey key;
    std::string error;
    ASSERT_TRUE(read_key_file(net.systems[Dishonest].key_file, key, error));
    sign_exchange(file, key);
    const std::string path = net.systems[Hub].inbound + "/forged.tnx";
    ASSERT_TRUE(write_file_atomically(path, encode_exchange(file), error)) << error;
    EXPECT_EQ(net.import_at(Hub), net_exit_refused) << c.name;
    EXPECT_TRUE(std::filesystem::exists(path + ".bad")) << c.name;
    std::filesystem::remove(path + ".bad");
    EXPECT_EQ(net.side(Hub).links, before.links) << c.name << ": the marks moved";
  }
  // "Received nothing" on its own link: the hub sends it everything again,
  // and nobody else one byte more.
  ExchangeFile own;
  own.network = "testpolls";
  own.base = "NETVOTE";
  own.sender = net.systems[Dishonest].self;
  own.receiver = net.systems[Hub].self;
  own.written = static_cast<std::uint64_t>(net.now);
  own.header.incarnation = before.links.at(own.sender).incarnation;
  own.header.changes_from = own.header.changes_to = before.links.at(own.sender).received;
  own.header.received = 0;
  SecretKey key;
  std::string error;
  ASSERT_TRUE(read_key_file(net.systems[Dishonest].key_file, key, error));
  sign_exchange(own, key);
  ASSERT_TRUE(
      write_file_atomically(net.systems[Hub].inbound + "/own.tnx", encode_exchange(own), error));
  ASSERT_EQ(net.import_at(Hub), net_exit_done);
  ASSERT_EQ(net.export_from(Hub), net_exit_done);
  EXPECT_FALSE(net.inbound_names(Dishonest).empty());
  EXPECT_TRUE(net.inbound_names(Victim).empty());
  EXPECT_TRUE(net.inbound_names(Bystander).empty());
}

// Entries a member signs on ids of the victim's own serial space: the
// victim's serials do not move, it signs nothing of them, and its own news
// still reaches everyone.
TEST(NetExchange, EntriesOnTheVictimsIdsChangeNothingOfTheVictims) {
  StarNetwork net(4);
  one_each(net);
  const SideState victim = net.side(Victim);
  std::vector<PollEntry> forged;
  for (std::uint32_t n : {0xfffffffeu, 0x7fffffffu}) {
    PollEntry e;
    e.id = {net.systems[Victim].self, make_serial(victim.incarnation, n)};
    e.system = net.systems[Dishonest].self;
    e.version = 1;
    e.counts = {7, 0};
    e.total = 7;
    net.sign_as(Dishonest, e);
    forged.push_back(e);
  }
  for (std::uint32_t n = 1000; n < 2100; ++n) {  // 1100 of its unused serials
    PollEntry e = forged.back();
    e.id.serial = make_serial(victim.incarnation, n);
    net.sign_as(Dishonest, e);
    forged.push_back(e);
  }
  net.send_to_hub(Dishonest, forged);
  net.round();
  net.round();
  const SideState after = net.side(Victim);
  EXPECT_EQ(after.next_number, victim.next_number);
  for (const auto& [id, q] : after.poll.questions) {
    if (!q.entries.count(net.systems[Victim].self)) continue;
    auto local = after.places.find(id);
    EXPECT_TRUE(local != after.places.end() && in_booth(local->second.place))
        << "the victim signed " << question_id_text(id) << ", a question it never had";
  }
  net.add_record(Victim, booth("Next one", 101, 1));
  net.round();
  EXPECT_EQ(net.shown_yes(Bystander, "Next one"), 1);
  std::set<QuestionId> ids;
  for (const auto& [id, local] : net.side(Victim).places) {
    if (in_booth(local.place)) EXPECT_TRUE(ids.insert(id).second);
  }
  EXPECT_EQ(ids.size(), 2u);
}

}  // namespace

namespace {

// A leaf's whole data directory put back from an older copy: its counts of
// changes went back. The hub's answer says it holds more of them than the
// leaf counts: the leaf counts on above it, and a file lost afterwards still
// heals with the next traffic.
TEST(NetExchange, ALostFileHealsAfterTheDataDirectoryWasPutBack) {
  StarNetwork net(4);
  one_each(net);
  const std::string data = net.data[Victim];
  const std::string copy = data + ".copy";
  std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);
  for (std::int16_t yes = 1; yes <= 3; ++yes) {
    net.set_yes(Victim, 0, yes);
    net.round();
  }
  std::filesystem::remove_all(data);
  std::filesystem::rename(copy, data);
  net.round();  // the hub's answer: it holds more of the leaf's changes
  net.set_yes(Victim, 0, 4);
  ASSERT_EQ(net.export_from(Victim), net_exit_done);
  for (const std::string& name : net.inbound_names(Hub))
    std::filesystem::remove(net.systems[Hub].inbound + "/" + name);
  for (std::int16_t yes = 1; yes <= 2; ++yes) {  // traffic elsewhere
    net.set_yes(Bystander, 0, yes);
    net.round();
  }
  const int shown = net.shown_yes(Victim, "Shared");
  EXPECT_EQ(shown, 4 + 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(net.shown_yes(i, "Shared"), shown) << "system " << i;
}

}  // namespace
