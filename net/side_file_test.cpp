// The side file: everything it holds comes back as it was written, and a
// board's side file of the earlier format (2) is read, its link marks and
// entries as they were.
#include "net/side_file.h"

#include <gtest/gtest.h>

#include "net/crc32.h"
#include "net/entry_codec.h"
#include "net/testing/network_members.h"

namespace {

// Key pairs of systems 1 and 2, drawn anew at each run. Signatures therefore differ from run to
// run, and the tests compare encodings with each other, not with stored bytes.
const TestMembers members{1, 2};

// The state as system 2 would hold it, with system 1 as its link and as the origin of the one
// question.
SideState sample() {
  SideState s;
  s.self = test_address(2);
  s.incarnation = 0x3fa2c1d0;
  s.next_number = 4;
  s.exports = 1800000010;
  s.changes = 77;
  s.fresh = true;
  s.baseline = true;
  s.heard[test_address(1)] = 1800000001;
  LinkMarks& m = s.links[test_address(1)];
  // The marks are given by position, so they follow the field order of LinkMarks. The format 2
  // test counts on 40 sent and 12 received.
  m = {40, 38, 1799990000, 12, 0x11111111, true, false, 39};
  m.whole = true;
  const PollEntry origin = members.entry(1, 1, 1, 5, {2, 1});
  PollEntry mine = members.entry(1, 1, 2, 7, {0, 3});
  // entry() has signed this already, so after the change it is signed again, over the entry as it
  // will be stored.
  mine.placed = 1001;
  members.sign(mine);
  NetQuestion& q = s.poll.questions[origin.id];
  q.id = origin.id;
  q.entries = {{origin.system, origin}, {mine.system, mine}};
  // Each entry needs its change number here: format_2 looks it up with at(), which throws when one
  // is missing.
  q.changed = {{origin.system, 70}, {mine.system, 71}};
  // Only the origin's entry names a link. The other was signed by this system itself and came from
  // nowhere.
  q.came_from = {{origin.system, test_address(1)}};
  s.places[origin.id] = {LocalPlace::placed, {"Question 1", "Creator", 1001}};
  s.closed_at[{test_address(1), 9}] = 1799000000;
  s.retired[test_address(1)] = {{3, 5}};
  s.unproven = {{"Local copy", "Someone", 5}};
  s.placing = {{"Being appended", "Someone", 6}};
  s.booth_held[{"Question 1", "Creator", 1001}] = {0, 2};
  return s;
}

TEST(SideFile, ReadsBackEverythingItHolds) {
  const SideState s = sample();
  const std::vector<std::uint8_t> bytes = encode_side(s);
  SideState back;
  ASSERT_EQ(decode_side(bytes.data(), bytes.size(), back), SideStatus::ok);
  // Encoding again shows up a written field that the reader dropped. The direct comparisons below
  // also catch one the writer left out.
  EXPECT_EQ(encode_side(back), bytes);
  EXPECT_EQ(back.links, s.links);
  EXPECT_EQ(back.poll.questions.begin()->second.came_from,
            s.poll.questions.begin()->second.came_from);
  EXPECT_EQ(back.unproven, s.unproven);
  EXPECT_EQ(back.placing, s.placing);
  EXPECT_EQ(back.booth_held, s.booth_held);
  EXPECT_TRUE(back.fresh && back.baseline);
}

// Format 2, as the release before wrote it.
std::vector<std::uint8_t> format_2(const SideState& s) {
  WireWriter out;
  out.raw(reinterpret_cast<const std::uint8_t*>("TALLYSID"), 8);
  out.u16(2);
  write_address(out, s.self);
  out.u32(s.incarnation);
  out.u32(s.next_number);
  out.u64(s.exports);
  out.u64(s.changes);
  // No flags, though sample() sets both fresh and baseline: the reader must leave both false.
  out.u8(0);
  out.u32(0);  // heard
  out.u32(static_cast<std::uint32_t>(s.links.size()));
  for (const auto& [link, marks] : s.links) {
    write_address(out, link);
    out.u64(marks.sent);
    out.u64(marks.last_full);
    out.u64(marks.received);
    out.u8(1);  // a file of it was missed
  }
  out.u32(0);  // places
  // The entries of all questions form one flat list with its count in front, here 2 for one
  // question with two entries.
  std::uint32_t n = 0;
  for (const auto& [id, q] : s.poll.questions) n += static_cast<std::uint32_t>(q.entries.size());
  out.u32(n);
  for (const auto& [id, q] : s.poll.questions) {
    for (const auto& [system, e] : q.entries) {
      PollEntry old = e;
      old.placed.reset();
      write_entry(out, old);
      out.u64(q.changed.at(system));
    }
  }
  out.u32(0);  // closed_at
  out.u32(0);  // retired
  // The sum is taken before u32() appends it, so it covers every byte but its own four.
  out.u32(crc32(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

TEST(SideFile, ReadsTheEarlierFormatABoardHasOnDisk) {
  const SideState s = sample();
  const std::vector<std::uint8_t> bytes = format_2(s);
  SideState back;
  ASSERT_EQ(decode_side(bytes.data(), bytes.size(), back), SideStatus::ok);
  const LinkMarks& m = back.links.at(test_address(1));
  EXPECT_EQ(m.sent, 40u);
  // sample() has other marks for what was acknowledged, but format 2 carries none, so the reader
  // fills in the 40 sent.
  EXPECT_EQ(m.acked, 40u) << "what was sent taken for acknowledged";
  EXPECT_EQ(m.received, 12u);
  EXPECT_TRUE(m.owe) << "the missed file is still to be told";
  // Not in format 2 either: the 0x11111111 of sample() is not written, and 0 stands for not known.
  EXPECT_EQ(m.incarnation, 0u);
  ASSERT_EQ(back.poll.questions.size(), 1u);
  EXPECT_EQ(back.poll.questions.begin()->second.entries.size(), 2u);
  EXPECT_TRUE(back.poll.questions.begin()->second.came_from.empty());
  EXPECT_FALSE(back.fresh || back.baseline);
}

}  // namespace
