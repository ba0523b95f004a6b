/*
 * Runs the mailer functions on real files in a temporary directory and compares what is there
 * afterwards. The names are tested first, since the sending tests build theirs with
 * exchange_file_name(). The file box tests then send several files and compare the complete
 * listing, which shows a lost file as well as a temporary one left behind. The last test follows
 * the outbound way, first with the node free and then with its .bsy file present.
 */
#include "net/mailer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace {

const std::vector<std::uint8_t> Bytes = {'T', 'A', 'L', 'L', 'Y'};

// The directory iterator gives no fixed order, so the names are sorted to compare with a literal
// list.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(directory)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Mailer, NamesOfExchangeFiles) {
  const struct {
    const char* name;
    bool exchange;
  } cases[] = {
      {"netvote-2-1-2-0-17.tnx", true},
      {"NETVOTE-2-1-2-0-17.TNX", true},
      {"netvote-2-1-2-0-17.tnx.1", true},  // binkd's rename on a collision
      {"netvote-2-1-2-0-17.tnx.12", true},
      {"netvote-2-1-2-0-17.tn0", true},  // its extension style
      {".netvote-2-1-2-0-17.tnx.tmp", false},
      {"netvote-2-1-2-0-17.tnx.bad", false},
      {"netvote-2-1-2-0-17.tnx.1x", false},
      {"00010001.pkt", false},
      {"a b.tnx", false},
      {".tnx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_exchange_file_name(c.name), c.exchange) << c.name;
  // A name made by this system must pass its own test; this one has a point,
  // "netvote-2-1-2-3-9.tnx".
  EXPECT_TRUE(
      is_exchange_file_name(exchange_file_name("NETVOTE", *parse_ftn_address("2:1/2.3@n"), 9)));
  // The fourth argument picks the overload with the incarnation, written as 8 hex digits before
  // the export number.
  EXPECT_EQ(exchange_file_name("NETVOTE", *parse_ftn_address("2:1/2@n"), 0x3fa2c1d0u, 17),
            "netvote-2-1-2-0-3fa2c1d0-17.tnx");
}

// Each file carries only what changed since the one before: none is dropped.
TEST(Mailer, FileboxKeepsEveryFileNotSentYet) {
  TestTempDir dir;
  const FtnAddress self = *parse_ftn_address("2:1/2@n");
  const FtnAddress other = *parse_ftn_address("2:1/3@n");
  NetLink link{*parse_ftn_address("2:1/1@n"), NetLink::Kind::filebox, dir / "box"};
  std::string error;
  // A file of another sender goes into the same box first, to show that sending our own leaves it
  // there.
  ASSERT_EQ(
      send_to_link(link, "NETVOTE", other, exchange_file_name("NETVOTE", other, 1), Bytes, error),
      SendStatus::sent);
  for (std::uint64_t n = 1; n <= 3; ++n) {
    ASSERT_EQ(
        send_to_link(link, "NETVOTE", self, exchange_file_name("NETVOTE", self, n), Bytes, error),
        SendStatus::sent)
        << error;
  }
  // All three exports of 2:1/2 and the one of 2:1/3 must remain, and no ".tmp" name may be among
  // them.
  const std::vector<std::string> names = names_in(dir / "box");
  EXPECT_EQ(names, (std::vector<std::string>{"netvote-2-1-2-0-1.tnx", "netvote-2-1-2-0-2.tnx",
                                             "netvote-2-1-2-0-3.tnx", "netvote-2-1-3-0-1.tnx"}));
}

TEST(Mailer, FileboxLeavesEveryOtherFileAlone) {
  // Base "A" of 1:2/3 and base "A-1" of 2:3/0.5 give names that begin alike:
  // "a-1-2-3-0-9.tnx" and "a-1-2-3-0-5-7.tnx". And a file binkd renamed, or
  // one of another program, is never ours to remove.
  TestTempDir dir;
  const FtnAddress self = *parse_ftn_address("1:2/3@n");
  const FtnAddress other = *parse_ftn_address("2:3/0.5@n");
  NetLink link{*parse_ftn_address("1:1/1@n"), NetLink::Kind::filebox, dir / "box"};
  std::string error;
  const std::string others = exchange_file_name("A-1", other, 7);
  // Pins the clash this test is about: the name starts with "a-1-2-3-0-", just as the names of
  // base "A" from 1:2/3 do.
  ASSERT_EQ(others, "a-1-2-3-0-5-7.tnx");
  ASSERT_EQ(send_to_link(link, "A-1", other, others, Bytes, error), SendStatus::sent) << error;
  // Written after the first send, which has created the box. One has the form of a renamed
  // delivery, the other has no number where the export number would be.
  for (const char* left : {"a-1-2-3-0-4.tnx.1", "a-1-2-3-0-x.tnx"})
    dir.write(std::string("box/") + left, "x");
  for (std::uint64_t n = 8; n <= 9; ++n) {
    ASSERT_EQ(send_to_link(link, "A", self, exchange_file_name("A", self, n), Bytes, error),
              SendStatus::sent)
        << error;
  }
  const std::vector<std::string> names = names_in(dir / "box");
  EXPECT_EQ(names,
            (std::vector<std::string>{"a-1-2-3-0-4.tnx.1", "a-1-2-3-0-5-7.tnx", "a-1-2-3-0-8.tnx",
                                      "a-1-2-3-0-9.tnx", "a-1-2-3-0-x.tnx"}));
}

TEST(Mailer, OutboundFlowFileHonoursTheBusyFlag) {
  TestTempDir dir;
  const FtnAddress self = *parse_ftn_address("2:1/2@n");
  // Net 300 is 012c and node 17 is 0011 in hex, which gives the file names expected below. Node
  // and point share one outbound directory.
  NetLink node{*parse_ftn_address("2:300/17@n"), NetLink::Kind::outbound, dir / "outb"};
  NetLink point{*parse_ftn_address("2:300/17.4@n"), NetLink::Kind::outbound, dir / "outb"};
  std::string error;
  ASSERT_EQ(send_to_link(node, "NETVOTE", self, "a.tnx", Bytes, error), SendStatus::sent) << error;
  ASSERT_EQ(send_to_link(point, "NETVOTE", self, "b.tnx", Bytes, error), SendStatus::sent) << error;
  // Each flow file holds one line only: the point's file is listed under the .pnt directory and
  // not with its node.
  EXPECT_EQ(dir.read("outb/012c0011.flo"), "^" + dir / "outb/tallynet/a.tnx" + "\n");
  EXPECT_EQ(dir.read("outb/012c0011.pnt/00000004.flo"), "^" + dir / "outb/tallynet/b.tnx" + "\n");
  // The lock must be gone after a send, or the next one would find the node busy.
  EXPECT_FALSE(std::filesystem::exists(dir / "outb/012c0011.bsy"));

  dir.write("outb/012c0011.bsy", "");  // binkd is in a session with the node
  EXPECT_EQ(send_to_link(node, "NETVOTE", self, "c.tnx", Bytes, error), SendStatus::busy);
  // The .bsy file is tested before anything is written, so neither the flow file nor the spool
  // directory may have changed.
  EXPECT_EQ(dir.read("outb/012c0011.flo"), "^" + dir / "outb/tallynet/a.tnx" + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "outb/tallynet/c.tnx"));
}

}  // namespace
