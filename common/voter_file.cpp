#include "common/voter_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t record_offset(std::int64_t i) {
  return i * static_cast<std::int64_t>(VoterRecordSize);
}

// A full file is 30000 records, read at the start of every call. Blocks of
// 120 KiB were the quickest measured: the reads stay few, and the block stays
// in the processor's cache and costs the new process few pages.
constexpr std::size_t RecordsPerBlock = 512;

// Nearly every record differs from the caller's within its first eight
// bytes, so those are compared as one word (with the name's end, where it is
// shorter) before the whole name is.
struct NameProbe {
  std::uint64_t word = 0, mask = 0;
};

NameProbe name_probe(std::string_view wanted) {
  NameProbe probe;
  const std::size_t first = std::min<std::size_t>(wanted.size() + 1, sizeof probe.word);
  unsigned char bytes[sizeof probe.word] = {};
  std::memcpy(bytes, wanted.data(), std::min(wanted.size(), sizeof bytes));
  std::memcpy(&probe.word, bytes, sizeof bytes);
  std::memset(bytes, 0, sizeof bytes);
  std::memset(bytes, 0xFF, first);
  std::memcpy(&probe.mask, bytes, sizeof bytes);
  return probe;
}

// What `field_text(decode_voter(bytes).voter_name) == wanted` decides, on the
// record's bytes, without decoding records that are not the caller's.
bool name_matches(const std::uint8_t* bytes, std::string_view wanted, const NameProbe& probe) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if (((word ^ probe.word) & probe.mask) != 0) return false;
  const std::size_t w = wanted.size();
  return std::memcmp(bytes, wanted.data(), w) == 0 && (w == VoterNameFieldSize || bytes[w] == 0);
}

}  // namespace

bool read_voter_at(DosFile& file, std::int64_t i, VoterRecord& record) {
  std::uint8_t bytes[VoterRecordSize];
  if (i < 0 || dos_read_at(file, record_offset(i), bytes, sizeof bytes) != sizeof bytes) {
    return false;
  }
  record = decode_voter(bytes);
  return true;
}

bool write_voter_at(DosFile& file, std::int64_t i, const VoterRecord& record) {
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(record, bytes);
  return i >= 0 && dos_write_at(file, record_offset(i), bytes, sizeof bytes) == sizeof bytes;
}

std::int64_t find_voter(DosFile& file, std::string_view name, VoterRecord& found,
                        std::int64_t& count) {
  count = 0;
  if (name.size() > VoterNameFieldSize) return -1;
  // Kept for the whole run, in the program's zero pages: no block is made or
  // cleared, and a read touches only the pages it fills, so a board of 100
  // callers costs 6 pages where a block made at the first use cost 30.
  alignas(64) static std::uint8_t block[RecordsPerBlock * VoterRecordSize];
  const NameProbe probe = name_probe(name);
  for (;;) {
    const std::size_t got = dos_read_at(file, record_offset(count), block, sizeof block);
    for (std::size_t i = 0; i + VoterRecordSize <= got && count < MaxVoterRecords;
         i += VoterRecordSize) {
      if (name_matches(block + i, name, probe)) {
        found = decode_voter(block + i);
        return count;
      }
      ++count;
    }
    if (got < sizeof block || count >= MaxVoterRecords) return -1;
  }
}

std::int64_t locate_voter(DosFile& file, std::string_view name, std::int64_t at, VoterRecord& found,
                          std::int64_t& count) {
  if (read_voter_at(file, at, found) && field_text(found.voter_name) == name) return at;
  return find_voter(file, name, found, count);
}
