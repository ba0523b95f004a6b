/*
 * Reads, scans, changes and appends booth records, with each operation opening the file, working
 * on it and closing it again before it returns. The opens go through open_for, which picks the
 * file names and passes the outcome to booth_open_status to be turned into a BoothStatus.
 * Callbacks run while the file is still held, so further steps can share the same hold. The
 * leftover note, the last refusal, the cached names and the scan buffer are kept between calls.
 */
#include "door/booth_store.h"

#include <cerrno>
#include <cstdio>

namespace {

// Widened to 64 bits before multiplying. With records of 613 bytes, record 3 starts at byte 1839.
constexpr std::int64_t record_offset(int n) {
  return static_cast<std::int64_t>(n) * static_cast<std::int64_t>(BoothRecordSize);
}

// `record` is assigned only after a whole read, so a failure leaves the caller's copy alone.
bool read_record_at(DosFile& file, int n, BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  if (n < 0) return false;
  if (dos_read_at(file, record_offset(n), bytes, sizeof bytes) != sizeof bytes) return false;
  record = decode_booth(bytes);
  return true;
}

}  // namespace

// Unlike read_record_at this does not test `n`: the caller must pass a position that is not
// negative.
bool write_record_at(DosFile& file, int n, const BoothRecord& record) {
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  return dos_write_at(file, record_offset(n), bytes, sizeof bytes) == sizeof bytes;
}

namespace {

std::function<void(const std::string&)> leftover_note;
// Replaced at each refusal and not cleared by a later successful open, so it is meaningful right
// after pair_unusable.
std::string last_refusal;

// The door's way into the booth file: the one every program takes, with the
// door's waits.
BoothStatus open_for(const std::string& file_name, BoothUse use, DosFile& file,
                     const OpenWait& policy, DoorPair* pair) {
  // The names beside a booth file are looked up once for each booth file.
  static std::string named;
  static BoardFiles beside;
  // A pair brings its own names, so `file_name` plays no part then. Without one, the names are
  // worked out again only when a different booth file is asked for.
  if (pair == nullptr && named != file_name) {
    beside = board_files(file_name, sibling_name(file_name, ".USR"));
    named = file_name;
  }
  const BoardFiles& files = pair == nullptr ? beside : pair->files;
  return booth_open_status(
      open_booth_file(files, use, policy, file, pair == nullptr ? nullptr : &pair->vote_record),
      files.booth);
}

}  // namespace

// The settled lines are reported first, so the sysop hears of them even when the open is then
// refused or fails. A refusal is tested before the status and takes precedence over it.
BoothStatus booth_open_status(const BoothOpened& opened, const std::string& booth_name) {
  if (leftover_note) {
    for (const std::string& line : opened.settled) leftover_note(line);
  }
  if (!opened.refusal.empty()) {
    last_refusal = opened.refusal;
    return BoothStatus::pair_unusable;
  }
  if (opened.status == DosStatus::ok) return BoothStatus::ok;
  note_data_file_failure({booth_name, "open", opened.status, errno});
  return BoothStatus::open_failed;
}

void set_leftover_note(const std::function<void(const std::string&)>& note) {
  leftover_note = note;
}

const std::string& last_leftover_refusal() {
  return last_refusal;
}

BoothStatus open_booths_for_marks(const std::string& file_name, const char* mode, DosFile& file,
                                  const OpenWait& policy, DoorPair& pair) {
  // Any mode other than "rb" asks for a change. Creating a missing file cannot be requested this
  // way; append_booth_record does that through open_for.
  const bool read_only = std::string(mode) == "rb";
  return open_for(file_name, read_only ? BoothUse::read : BoothUse::change, file, policy, &pair);
}

namespace {

BoothStatus open_booths(const std::string& file_name, const char* mode, DosFile& file,
                        const OpenWait& policy, DoorPair* pair) {
  const bool read_only = std::string(mode) == "rb";
  return open_for(file_name, read_only ? BoothUse::read : BoothUse::change, file, policy, pair);
}

}  // namespace

BoothStatus read_booth_record(const std::string& file_name, int n, BoothRecord& record,
                              const OpenWait& policy) {
  DosFile file;
  if (const BoothStatus opened = open_booths(file_name, "rb", file, policy, nullptr);
      opened != BoothStatus::ok) {
    return opened;
  }
  // The result is kept so that the file is closed on both outcomes before returning.
  const bool read = read_record_at(file, n, record);
  dos_close(file);
  return read ? BoothStatus::ok : BoothStatus::read_short;
}

BoothStatus scan_booth_bytes(const std::string& file_name, std::vector<std::uint8_t>& bytes,
                             const OpenWait& policy, int max_records,
                             const std::function<void(DosFile& held)>& while_held, DoorPair* pair) {
  DosFile file;
  if (const BoothStatus opened = open_booths(file_name, "rb", file, policy, pair);
      opened != BoothStatus::ok) {
    // Callers may reuse the buffer, so records from an earlier scan must not survive a failed
    // open.
    bytes.clear();
    return opened;
  }
  // All the records the list can hold in one read (at most 200 x 613 bytes).
  // A buffer kept from the last scan is not cleared first: resizing it to
  // what it already holds costs nothing, where 120 KiB were zeroed each time.
  const int wanted = max_records < 0 ? 0 : max_records;
  bytes.resize(static_cast<std::size_t>(wanted) * BoothRecordSize);
  const std::size_t got = bytes.empty() ? 0 : dos_read_at(file, 0, bytes.data(), bytes.size());
  // Runs before `bytes` is cut to size: a callback that looks at the buffer would still see its
  // full length, including bytes this read did not fill.
  if (while_held) while_held(file);
  dos_close(file);
  // Drops a partial record at the end. With 613-byte records, 1500 bytes read leave 1226, which is
  // two records.
  bytes.resize(got - got % BoothRecordSize);
  return BoothStatus::ok;
}

BoothStatus scan_booths(const std::string& file_name, std::vector<ScannedBooth>& records,
                        const OpenWait& policy, int max_records,
                        const std::function<void(DosFile& held)>& while_held, DoorPair* pair) {
  records.clear();
  // Kept for the whole run: a block this size would come from the system
  // (and go back to it) at every scan.
  static std::vector<std::uint8_t> bytes;
  const BoothStatus status =
      scan_booth_bytes(file_name, bytes, policy, max_records, while_held, pair);
  if (status != BoothStatus::ok) return status;
  const int whole = static_cast<int>(bytes.size() / BoothRecordSize);
  records.reserve(static_cast<std::size_t>(whole));
  for (int position = 0; position < whole; ++position) {
    records.push_back({position, decode_booth(bytes.data() + record_offset(position))});
  }
  return BoothStatus::ok;
}

bool same_question(const BoothRecord& a, const BoothRecord& b) {
  return field_text(a.question) == field_text(b.question) &&
         field_text(a.creator) == field_text(b.creator) && a.created == b.created;
}

BoothStatus update_booth_record(const std::string& file_name, int n, BoothRecord& record,
                                const std::function<bool(BoothRecord&)>& change,
                                const OpenWait& policy,
                                const std::function<void(DosFile& held)>& while_held) {
  DosFile file;
  if (const BoothStatus opened = open_booths(file_name, "r+b", file, policy, nullptr);
      opened != BoothStatus::ok) {
    return opened;
  }
  // Each branch runs only when the ones before it went well, and all of them fall through to the
  // single close below.
  BoothStatus status = BoothStatus::ok;
  BoothRecord fresh;
  if (!read_record_at(file, n, fresh)) {
    status = BoothStatus::read_short;
  } else if (!same_question(fresh, record)) {
    // The fresh copy replaces the caller's only once both are known to be the same question, so
    // after read_short or moved `record` is unchanged. After cancelled it holds the fresh record
    // with whatever edits the change had made.
    status = BoothStatus::moved;
  } else if (record = fresh; !change(record)) {
    status = BoothStatus::cancelled;
  } else if (!write_record_at(file, n, record)) {
    note_data_file_failure(file_name, "write to");
    status = BoothStatus::write_short;
  } else if (while_held) {
    while_held(file);
  }
  // A failed close can mean that the write did not reach the file, so ok turns into write_short. A
  // status set earlier is kept, as it names the first cause.
  if (dos_close(file) != DosStatus::ok && status == BoothStatus::ok) {
    note_data_file_failure(file_name, "write to");
    status = BoothStatus::write_short;
  }
  return status;
}

BoothStatus append_booth_record(const std::string& file_name, const BoothRecord& record,
                                int& position, const OpenWait& policy) {
  DosFile file;
  if (const BoothStatus opened = open_for(file_name, BoothUse::create, file, policy, nullptr);
      opened != BoothStatus::ok) {
    return opened;
  }
  const std::int64_t length = dos_file_length(file);
  const std::int64_t count = booth_record_count(length);
  // Tested before `count` is used, because a negative length means that the length could not be
  // read.
  if (length < 0) {
    dos_close(file);
    return BoothStatus::write_short;
  }
  if (count >= MaxBoothRecords) {
    dos_close(file);
    return BoothStatus::full;
  }
  // Set before the write, so the caller may rely on it only when the result is ok.
  position = static_cast<int>(count);
  // The new record starts where the last whole one ends, over a partial one
  // an interrupted write left; a write the disk refuses is cut off again, so
  // that no partial record is left behind.
  const std::int64_t at = record_offset(position);
  bool written = length == at || dos_truncate(file, at);
  if (written) written = write_record_at(file, position, record);
  if (!written) {
    note_data_file_failure(file_name, "write to");
    dos_truncate(file, at);
  }
  // The failure is noted only if the write had gone well, since a failed write was already noted
  // above.
  if (dos_close(file) != DosStatus::ok && written) {
    note_data_file_failure(file_name, "write to");
    written = false;
  }
  return written ? BoothStatus::ok : BoothStatus::write_short;
}
