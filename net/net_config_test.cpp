/*
 * Hands configuration texts and addresses to the parsers as strings, with no file involved. One
 * test reads a full configuration and compares the fields, another goes through texts that must be
 * refused and looks at the message. The last parses addresses and writes them back, to compare
 * them with their canonical form.
 */
#include "net/net_config.h"

#include <gtest/gtest.h>

namespace {

// Two digits make a byte, so 64 of them fill the 32 bytes of a public key.
const std::string Key(64, 'a');

// The text mixes both line ends and several spellings of the keywords on purpose. The base must
// come out in upper case and the address domain in lower case.
TEST(NetConfig, ReadsAWholeConfiguration) {
  NetConfig c;
  std::string error;
  ASSERT_TRUE(
      parse_net_config("; comment\r\n"
                       "Network testpolls\r\n"
                       "address 2:1/2.5@TestNet\n"
                       "Base netvote\n"
                       "Inbound /var/spool/binkd/inbound\n"
                       "Link 2:1/1@testnet filebox /boxes/hub\n"
                       "Link 2:1/3@testnet Outbound /outb\n"
                       "Member 2:1/1@testnet " +
                           Key +
                           "\n"
                           "KeyFile my.key\n",
                       c, error))
      << error;
  EXPECT_EQ(c.network, "testpolls");
  EXPECT_EQ(ftn_address_text(c.self), "2:1/2.5@testnet");
  EXPECT_EQ(c.bases, std::vector<std::string>{"NETVOTE"});
  ASSERT_EQ(c.links.size(), 2u);
  EXPECT_EQ(c.links[0].kind, NetLink::Kind::filebox);
  EXPECT_EQ(c.links[1].kind, NetLink::Kind::outbound);
  EXPECT_EQ(c.members.size(), 1u);
  // Still the bare name: parse_net_config makes no paths, that is left to read_net_config.
  EXPECT_EQ(c.key_file, "my.key");
}

TEST(NetConfig, RefusesWhatItCannotUse) {
  const std::string head = "Network n\nAddress 2:1/2@net\nBase NETVOTE\n";
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"no network", "Address 2:1/2@net\nBase B\n", "no Network line"},
      {"no address", "Network n\nBase B\n", "no Address line"},
      {"no base", "Network n\nAddress 2:1/2@net\n", "no Base line"},
      {"address without domain", "Address 2:1/2\n", "line 1: bad address"},
      {"zone 0", "Address 0:1/2@net\n", "line 1: bad address"},
      {"node too large", "Address 2:1/65536@net\n", "line 1: bad address"},
      {"base too long", "Base NINECHARS\n", "line 1: bad base name"},
      {"base with a path", "Base ../X\n", "line 1: bad base name"},
      {"short key", head + "Member 2:1/1@net abcd\n", "line 4: a public key is 64 hex digits"},
      {"key not hex", head + "Member 2:1/1@net " + std::string(64, 'g') + "\n",
       "line 4: a public key is 64 hex digits"},
      {"link kind", head + "Link 2:1/1@net modem /x\n", "line 4: a link is reached"},
      {"unknown keyword", head + "Password x\n", "line 4: not understood"},
  };
  for (const auto& c : cases) {
    NetConfig config;
    std::string error;
    EXPECT_FALSE(parse_net_config(c.text, config, error)) << c.name;
    // Only a part of the message is looked for, so a row can give just the line number and the
    // start of the text.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(FtnAddress, TextAndBack) {
  const struct {
    const char* text;
    // A point of 0 is dropped and the domain lower-cased, so "2:5020/999.0@FidoNet" comes back as
    // "2:5020/999@fidonet".
    const char* canonical;  // null: refused
  } cases[] = {
      {"2:5020/999@fidonet", "2:5020/999@fidonet"},
      {"2:5020/999.0@FidoNet", "2:5020/999@fidonet"},
      {"1:2/3.4@x", "1:2/3.4@x"},
      {"2:5020/999", nullptr},
      {"2:5020@fidonet", nullptr},
      {"2:/1@n", nullptr},
      {"2:1/1@toolongname", nullptr},
      {"2:1/1@a b", nullptr},
      {"2:1/1.@n", nullptr},
  };
  for (const auto& c : cases) {
    auto a = parse_ftn_address(c.text);
    if (!c.canonical) {
      EXPECT_FALSE(a) << c.text;
    } else {
      // ASSERT, not EXPECT, because the next line dereferences `a`.
      ASSERT_TRUE(a) << c.text;
      EXPECT_EQ(ftn_address_text(*a), c.canonical) << c.text;
    }
  }
}

}  // namespace
