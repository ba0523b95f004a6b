// The door's results of a network question: the network's totals of the
// question id the side file maps the record to, never of another question of
// the same text, and the side file read again once it changed.
#include <gtest/gtest.h>

#include "door/testing/door_call.h"
#include "net/local_identity.h"
#include "net/side_file.h"

namespace {

class NetworkResultsTest : public DoorCall {};

// A side file of this system (2:1/3) in which the record is question #1 of
// 2:1/2; 2:1/1 sent a question of the very same text, with many votes.
std::string side_file(const BoothRecord& record, std::uint32_t origin_yes) {
  SideState side;
  side.self = *parse_ftn_address("2:1/3@testnet");
  const QuestionId mapped{*parse_ftn_address("2:1/2@testnet"), 1};
  const QuestionId copy{*parse_ftn_address("2:1/1@testnet"), 1};
  side.places[mapped] = {LocalPlace::placed, key_of(record)};
  for (const auto& [id, yes] : {std::pair{mapped, origin_yes}, std::pair{copy, 100u}}) {
    PollEntry e;
    e.id = id;
    e.system = id.origin;
    e.version = 1;
    e.counts = {yes, 0};
    e.total = yes;
    e.text = question_text_of(record);
    NetQuestion& q = side.poll.questions[id];
    q.id = id;
    q.entries[e.system] = e;
  }
  const std::vector<std::uint8_t> bytes = encode_side(side);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(NetworkResultsTest, TotalsOfTheMappedQuestionReadAgainWhenTheSideFileChanged) {
  const BoothRecord record = make_booth("Shared text?", {"Yes", "No"}, {1, 0});
  write_booths({record});
  write_bytes(voter_file(), voter_bytes(make_voter("Ann Caller", {0})));
  write_drop_file({});
  write_bytes(dir.file("TALLYBOX.NET"), side_file(record, 2));
  EXPECT_NE(play("\rR1\rQQ").sent.find("TOTAL: 3\n\r"), std::string::npos);
  write_bytes(dir.file("TALLYBOX.NET"), side_file(record, 25));
  const std::string sent = play("\rR1\rQQ").sent;
  EXPECT_NE(sent.find("TOTAL: 26\n\r"), std::string::npos) << sent;
}

}  // namespace
