/*
 * Feeds raw client bytes through the telnet filter and checks what comes out as data, what is
 * queued as replies and whether echo was refused. The removal cases run with negotiation off,
 * whole and cut in two; the negotiation cases turn it on and expect no data at all. Output
 * escaping and the opening offer are checked as plain strings.
 */
#include "kit/telnet_filter.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// One filter takes both pieces, so its state must carry over the cut. Without a split the second
// call gets zero bytes.
std::string filter(const std::string& bytes, std::size_t split = std::string::npos) {
  TelnetFilter f;
  std::string data;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t first = split < bytes.size() ? split : bytes.size();
  telnet_filter_input(f, p, first, data);
  telnet_filter_input(f, p + first, bytes.size() - first, data);
  return data;
}

TEST(TelnetFilter, NegotiationIsRemovedFromTheData) {
  struct Case {
    std::string bytes;
    std::string data;
  } cases[] = {
      {"ab", "ab"},
      {"a\xff\xfb\x01"
       "b",
       "ab"},                              // IAC WILL ECHO
      {"\xff\xfd\x03\xff\xfe\x22x", "x"},  // DO SGA, DONT LINEMODE
      {"\xff\xfa\x18\x00"
       "ANSI\xff\xf0y"s,
       "y"},                                                    // terminal-type subnegotiation
      {"\xff\xfa\x1f\x00\x50\xff\xff\x00\x18\xff\xf0z"s, "z"},  // IAC IAC inside SB
      {"\xff\xff", "\xff"},                                     // an escaped data byte
      {"\xff\xf1q", "q"},                                       // NOP
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter(c.bytes), c.data);
    // Cutting "\xff\xf1q" after one byte leaves the filter waiting in its iac state, and the next
    // call must still drop 0xF1 and keep q.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      EXPECT_EQ(filter(c.bytes, split), c.data) << "split at " << split;
    }
  }
}

TEST(TelnetFilter, OutputDoublesIac) {
  EXPECT_EQ(telnet_escape_output("a\xff"
                                 "b",
                                 3),
            "a\xff\xff"
            "b");
  // Other bytes above 127 pass through unchanged; only 0xFF is doubled.
  EXPECT_EQ(telnet_escape_output("\xdb\xb1", 2), "\xdb\xb1");
}

}  // namespace

TEST(TelnetFilter, NegotiatingSideAnswersEachRequestOnceAndTakesRefusals) {
  struct Case {
    const char* name;
    std::string from_client;
    std::string replies;
    bool echo_refused;
  } cases[] = {
      {"accepts our offer", "\xff\xfd\x01\xff\xfd\x03"s, "", false},
      {"refuses echo", "\xff\xfe\x01\xff\xfd\x03"s, "", true},
      {"offers its own SGA", "\xff\xfb\x03"s, "\xff\xfd\x03"s, false},
      {"offers NAWS and TTYPE", "\xff\xfb\x1f\xff\xfb\x18"s, "\xff\xfe\x1f\xff\xfe\x18"s, false},
      {"asks us for binary twice", "\xff\xfd\x00\xff\xfd\x00"s, "\xff\xfc\x00"s, false},
      {"withdraws an option", "\xff\xfc\x1f"s, "", false},
  };
  // DO 0 sent twice gives a single WONT 0, as the first answer sets bit 2 in answered[0]. DO for
  // echo or option 3 accepts our offer, so nothing is sent back.
  for (const Case& c : cases) {
    TelnetFilter f;
    f.negotiate = true;
    std::string data;
    telnet_filter_input(f, reinterpret_cast<const std::uint8_t*>(c.from_client.data()),
                        c.from_client.size(), data);
    EXPECT_EQ(f.replies, c.replies) << c.name;
    EXPECT_EQ(f.echo_refused, c.echo_refused) << c.name;
    EXPECT_EQ(data, "") << c.name;
  }
  EXPECT_EQ(telnet_opening_offer(), "\xff\xfb\x01\xff\xfb\x03"s);
}
