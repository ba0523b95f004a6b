/*
 * Tests the exchange file's coding, its checksum and its signature against changed input. Most
 * tests encode one sample, alter either the structure or the bytes, and decode it again. Where
 * damage should get past the checksum, the checksum is computed anew, so that the check behind it
 * is the one being tested.
 */
#include "net/exchange_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net/crc32.h"
#include "net/testing/network_members.h"

namespace {

const TestMembers members{1, 2};

// The sample stays unsigned, with a signature of zeros; decoding accepts that, and only the
// signature test signs it. The marks 40, 47 and 12 differ from each other, so fields swapped in
// reading would show.
ExchangeFile sample() {
  ExchangeFile f;
  f.network = TestNetwork;
  f.base = "NETVOTE";
  f.sender = test_address(2);
  f.receiver = test_address(1);
  f.written = 1798000000;
  f.header = {0x3fa2c1d0, false, false, 40, 47, 12};
  f.entries = {members.entry(1, 1, 1, 5, {2, 1}), members.entry(1, 1, 2, 7, {0, 3}),
               members.entry(1, 2, 1, 9, {}, true)};
  return f;
}

// Replaces the last four bytes with the CRC of all before them, low byte first: 0xCBF43926 is
// stored as 26 39 F4 CB. The input must already end in four bytes for the checksum.
std::vector<std::uint8_t> rechecked(std::vector<std::uint8_t> bytes) {
  const std::uint32_t crc = crc32(bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return bytes;
}

TEST(Crc32, TheCheckValueOfZipAndPng) {
  const std::string nine = "123456789";
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(nine.data()), nine.size()), 0xCBF43926u);
  std::string longer(1000, 'x');
  // Steps of 7 run through all 256 byte values, as 7 is odd, so a table-driven CRC has each of its
  // entries used.
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>(i * 7);
  // A plain bit-by-bit CRC, worked out apart from the function under test; the final inversion is
  // in the comparison.
  std::uint32_t bitwise = 0xFFFFFFFFu;
  for (char c : longer) {
    bitwise ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit)
      bitwise = (bitwise >> 1) ^ (0xEDB88320u & (0u - (bitwise & 1u)));
  }
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(longer.data()), longer.size()), ~bitwise);
}

TEST(ExchangeFile, ReadsBackWhatWasWritten) {
  const ExchangeFile f = sample();
  const std::vector<std::uint8_t> bytes = encode_exchange(f);
  ExchangeFile back;
  ASSERT_EQ(decode_exchange(bytes.data(), bytes.size(), back), ExchangeStatus::ok);
  EXPECT_EQ(back.network, f.network);
  EXPECT_EQ(back.base, f.base);
  EXPECT_EQ(back.sender, f.sender);
  EXPECT_EQ(back.written, f.written);
  EXPECT_EQ(back.receiver, f.receiver);
  EXPECT_EQ(back.header.incarnation, f.header.incarnation);
  EXPECT_EQ(back.header.changes_from, 40u);
  EXPECT_EQ(back.header.changes_to, 47u);
  EXPECT_EQ(back.header.received, 12u);
  EXPECT_EQ(back.entries, f.entries);
  EXPECT_EQ(back.signature, f.signature);
}

// Whatever routes is the sender's, signed: a link cannot speak for another,
// nor another's file be changed on the way, nor a file meant for one system
// be read by another as its own.
TEST(ExchangeFile, TheSignatureCoversEverythingThatRoutes) {
  ExchangeFile f = sample();
  sign_exchange(f, members.secret_keys.at(f.sender));
  // Shows that the unchanged file passes, so the failures below come from the changes.
  ASSERT_EQ(check_exchange_signature(f, f.sender, members.public_keys), SignatureCheck::good);
  struct Case {
    const char* name;
    void (*change)(ExchangeFile&);
  };
  const Case cases[] = {
      {"sender", [](ExchangeFile& x) { x.sender = test_address(1); }},
      {"receiver", [](ExchangeFile& x) { x.receiver = test_address(3); }},
      {"acknowledgement", [](ExchangeFile& x) { x.header.received = 0; }},
      {"changes", [](ExchangeFile& x) { x.header.changes_from = 0; }},
      {"whole state", [](ExchangeFile& x) { x.header.full = true; }},
      {"fresh", [](ExchangeFile& x) { x.header.fresh = true; }},
      {"incarnation", [](ExchangeFile& x) { ++x.header.incarnation; }},
      {"an entry left out", [](ExchangeFile& x) { x.entries.pop_back(); }},
  };
  for (const Case& c : cases) {
    // Each case changes one thing but keeps the old signature. Encoding gives the changed file a
    // right checksum, so it decodes and only the signature check can catch it.
    ExchangeFile changed = f;
    c.change(changed);
    const std::vector<std::uint8_t> bytes = encode_exchange(changed);
    ExchangeFile back;
    ASSERT_EQ(decode_exchange(bytes.data(), bytes.size(), back), ExchangeStatus::ok) << c.name;
    EXPECT_NE(check_exchange_signature(back, back.sender, members.public_keys),
              SignatureCheck::good)
        << c.name;
  }
}

TEST(ExchangeFile, EveryFlippedByteIsRefused) {
  const std::vector<std::uint8_t> bytes = encode_exchange(sample());
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Flips the lowest and the highest bit of each byte in turn. The first ten bytes fail on magic
    // or version; the others, the checksum's own included, fail on the CRC, which detects any
    // single flipped bit.
    for (std::uint8_t bit : {0x01, 0x80}) {
      std::vector<std::uint8_t> damaged = bytes;
      damaged[at] ^= bit;
      ExchangeFile back;
      EXPECT_NE(decode_exchange(damaged.data(), damaged.size(), back), ExchangeStatus::ok)
          << "byte " << at;
    }
  }
}

TEST(ExchangeFile, DamageBehindARightChecksumIsRefused) {
  const std::vector<std::uint8_t> good = encode_exchange(sample());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ExchangeStatus status;
  };
  // Drops the checksum and the last 16 bytes of the signature, then puts four bytes back for the
  // new checksum. The entries still parse and the signature comes up short.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 20);
  cut.insert(cut.end(), good.end() - 4, good.end());
  std::vector<std::uint8_t> longer = good;
  // The extra zero sits between signature and checksum, so all fields parse and one byte is left
  // over.
  longer.insert(longer.end() - 4, 0);
  std::vector<std::uint8_t> many = good;
  // The entry count follows magic, version, network, base, sender, receiver,
  // time, incarnation, flags and the three marks of changes.
  const std::size_t count_at =
      8 + 2 + 1 + std::strlen(TestNetwork) + 1 + 7 + 2 * (8 + 1 + 7) + 8 + 4 + 1 + 8 + 8 + 8;
  // Sets the highest byte of the little-endian count, turning 3 into 0x7f000003, far above
  // MaxExchangeEntries.
  many[count_at + 3] = 0x7f;
  std::vector<std::uint8_t> version = good;
  version[8] = 2;  // the earlier format, whose header was not signed
  const std::vector<Case> cases = {
      {"empty", {}, ExchangeStatus::not_exchange},
      {"not ours", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ExchangeStatus::not_exchange},
      {"format 2", rechecked(version), ExchangeStatus::bad_format},
      {"cut short", rechecked(cut), ExchangeStatus::damaged},
      {"a byte more", rechecked(longer), ExchangeStatus::damaged},
      {"huge entry count", rechecked(many), ExchangeStatus::damaged},
  };
  for (const Case& c : cases) {
    ExchangeFile back;
    EXPECT_EQ(decode_exchange(c.bytes.data(), c.bytes.size(), back), c.status) << c.name;
    // A refused file must leave no entries behind, even when, as in the cut file, they were read
    // before the damage was found.
    EXPECT_TRUE(back.entries.empty()) << c.name;
  }
}

}  // namespace
