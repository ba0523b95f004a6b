#include "door/voter_store.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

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

// Looks for `wanted` from the start of the file, at most MaxVoterRecords
// records. Returns its position with the record in `found`, or -1; `count`
// receives the number of whole records read when it is not found.
std::int64_t find_voter(DosFile& file, std::string_view wanted, VoterRecord& found,
                        std::int64_t& count) {
  count = 0;
  if (wanted.size() > VoterNameFieldSize) return -1;
  // Kept for the whole run: a fresh block of this size would come from the
  // system at every call, page by page.
  static std::vector<std::uint8_t> block(RecordsPerBlock * VoterRecordSize);
  const NameProbe probe = name_probe(wanted);
  for (;;) {
    const std::size_t got = dos_read_at(file, record_offset(count), block.data(), block.size());
    for (std::size_t i = 0; i + VoterRecordSize <= got && count < MaxVoterRecords;
         i += VoterRecordSize) {
      if (name_matches(block.data() + i, wanted, probe)) {
        found = decode_voter(block.data() + i);
        return count;
      }
      ++count;
    }
    if (got < block.size() || count >= MaxVoterRecords) return -1;
  }
}

bool read_voter_at(DosFile& file, std::int64_t i, VoterRecord& record) {
  std::uint8_t bytes[VoterRecordSize];
  if (i < 0 || dos_read_at(file, record_offset(i), bytes, sizeof bytes) != sizeof bytes) {
    return false;
  }
  record = decode_voter(bytes);
  return true;
}

// Finds the caller's record (by the name in `record`) in the open file:
// first at `voter_index`, where start-up found it, else by name, since
// another program may have rewritten the file. Returns its position with the
// record in `fresh`, or -1; `count` is then the number of whole records.
std::int64_t locate_caller(DosFile& file, const VoterRecord& record, std::int16_t voter_index,
                           VoterRecord& fresh, std::int64_t& count) {
  const std::string_view name = field_text(record.voter_name);
  if (read_voter_at(file, voter_index, fresh) && field_text(fresh.voter_name) == name) {
    return voter_index;
  }
  return find_voter(file, name, fresh, count);
}

}  // namespace

VoterStatus register_voter_record(const std::string& file_name, const std::string& caller_name,
                                  VoterRecord& record, std::int16_t& voter_index,
                                  const OpenWait& policy) {
  DosFile file;
  if (shared_open(file_name, "a+b", file, policy) != DosStatus::ok) {
    return VoterStatus::open_failed;
  }
  // The name as it would be stored: cut to the field, so that a long name
  // finds the record it was registered under.
  VoterRecord fresh;
  set_field_text(fresh.voter_name, caller_name);
  std::int64_t count = 0;
  const std::int64_t found = find_voter(file, field_text(fresh.voter_name), record, count);
  if (found >= 0) {
    dos_close(file);
    voter_index = static_cast<std::int16_t>(found);
    return VoterStatus::ok;
  }
  if (count >= MaxVoterRecords) {
    dos_close(file);
    return VoterStatus::full;
  }
  // Writes of an "a+b" file go to the end: cut off a partial record first.
  bool written = true;
  const std::int64_t length = dos_file_length(file);
  if (length < 0) written = false;
  if (written && length != record_offset(count)) written = dos_truncate(file, record_offset(count));
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(fresh, bytes);
  if (written) written = dos_write(file, bytes, sizeof bytes) == sizeof bytes;
  if (dos_close(file) != DosStatus::ok) written = false;
  if (!written) {
    note_data_file_failure(file_name, "write to");
    return VoterStatus::write_short;
  }
  record = fresh;
  voter_index = static_cast<std::int16_t>(count);
  return VoterStatus::ok;
}

VoterStatus load_voter_record(const std::string& file_name, VoterRecord& record,
                              std::int16_t& voter_index, const OpenWait& policy) {
  DosFile file;
  if (const DosStatus opened = shared_open(file_name, "rb", file, policy);
      opened != DosStatus::ok) {
    return opened == DosStatus::not_found ? VoterStatus::not_found : VoterStatus::open_failed;
  }
  VoterRecord fresh;
  std::int64_t count = 0;
  const std::int64_t at = locate_caller(file, record, voter_index, fresh, count);
  dos_close(file);
  if (at < 0) return VoterStatus::not_found;
  record = fresh;
  voter_index = static_cast<std::int16_t>(at);
  return VoterStatus::ok;
}

VoterStatus open_caller_record(const std::string& file_name, const VoterRecord& record,
                               std::int16_t voter_index, const OpenWait& policy,
                               CallerInVoters& held, bool make_missing) {
  held = CallerInVoters{};
  held.name = file_name;
  DosStatus opened = shared_open(file_name, "r+b", held.file, policy);
  if (opened == DosStatus::not_found && make_missing) {
    // "a+b" never cuts a file that another node's logon made meanwhile.
    DosFile made;
    opened = shared_open(file_name, "a+b", made, policy);
    if (opened == DosStatus::ok) opened = dos_close(made);
    if (opened == DosStatus::ok) opened = shared_open(file_name, "r+b", held.file, policy);
  }
  if (opened != DosStatus::ok) return VoterStatus::open_failed;
  held.at = locate_caller(held.file, record, voter_index, held.fresh, held.count);
  return VoterStatus::ok;
}

VoterStatus set_caller_mark(CallerInVoters& held, int n, VoterRecord& record,
                            std::int16_t& voter_index) {
  if (n < 0 || n >= MaxBoothRecords) {
    dos_close(held.file);
    return VoterStatus::write_short;
  }
  VoterRecord fresh = held.fresh;
  std::int64_t at = held.at;
  if (at < 0) {
    // The sysop's RESET removed the file and other callers made a new one:
    // the caller gets a new record with this vote's mark, as a new caller
    // would, so that the vote just counted is not offered again. It lands
    // over a partial record at the end, if any.
    if (held.count >= MaxVoterRecords) {
      dos_close(held.file);
      return VoterStatus::full;
    }
    fresh = VoterRecord{};
    set_field_text(fresh.voter_name, field_text(record.voter_name));
    at = held.count;
  }
  fresh.voted[n] = 1;
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(fresh, bytes);
  bool written = dos_write_at(held.file, record_offset(at), bytes, sizeof bytes) == sizeof bytes;
  if (dos_close(held.file) != DosStatus::ok) written = false;
  if (!written) {
    note_data_file_failure(held.name, "write to");
    return VoterStatus::write_short;
  }
  record = fresh;
  voter_index = static_cast<std::int16_t>(at);
  return VoterStatus::ok;
}

VoterStatus save_voter_mark(const std::string& file_name, int n, VoterRecord& record,
                            std::int16_t& voter_index, const OpenWait& policy) {
  if (n < 0 || n >= MaxBoothRecords) return VoterStatus::write_short;
  CallerInVoters held;
  const VoterStatus opened = open_caller_record(file_name, record, voter_index, policy, held);
  if (opened != VoterStatus::ok) return opened;
  return set_caller_mark(held, n, record, voter_index);
}
