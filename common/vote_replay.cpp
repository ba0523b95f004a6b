/*
 * Completes or undoes a vote whose two writes, the count in the booth file and the caller's mark
 * in the voter file, may have been cut short. The replay decodes the stored intent, compares the
 * booth record with its before and after images, finds the caller's voter record, and writes what
 * is lacking. The booth file must already be open and locked, since the replay works on it through
 * that handle. The describing function makes the same comparison on an unlocked copy and writes
 * nothing.
 */
#include "common/vote_replay.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/booth_open.h"
#include "common/booth_record.h"
#include "common/vote_intent.h"
#include "common/voter_record.h"

namespace {

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// Records compare as the programs read them, so that bytes decoding leaves
// out (past a text's NUL is kept, counts are clamped) cannot tell them apart.
std::string as_read(const std::uint8_t* bytes) {
  std::uint8_t out[BoothRecordSize];
  encode_booth(decode_booth(bytes), out);
  return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// Which of the intent's two images the booth record matches. When both images read alike the
// answer is counted, because booth_now tests the after image first.
enum class BoothNow { counted, not_counted, other };

BoothNow booth_now(const VoteIntent& intent, const std::string& record) {
  if (record.size() != BoothRecordSize) return BoothNow::other;
  const std::string now = as_read(reinterpret_cast<const std::uint8_t*>(record.data()));
  if (now == as_read(intent.after)) return BoothNow::counted;
  if (now == as_read(intent.before)) return BoothNow::not_counted;
  return BoothNow::other;
}

// Returns fewer than BoothRecordSize bytes when the file ends early. booth_now tests the size
// before it decodes, so a missing or partial record comes out as other.
std::string record_at(DosFile& held, int n) {
  std::string bytes(BoothRecordSize, '\0');
  const std::size_t got =
      dos_read_at(held, static_cast<std::int64_t>(n) * BoothRecordSize, bytes.data(), bytes.size());
  bytes.resize(got);
  return bytes;
}

bool write_booth_at(DosFile& held, int n, const std::uint8_t* bytes) {
  return dos_write_at(held, static_cast<std::int64_t>(n) * BoothRecordSize, bytes,
                      BoothRecordSize) == BoothRecordSize;
}

std::string vote_name(const VoteIntent& intent) {
  return "the vote on question " + std::to_string(intent.position + 1) + " by " +
         std::string(field_text(intent.caller));
}

constexpr std::int64_t voter_offset(std::int64_t i) {
  return i * static_cast<std::int64_t>(VoterRecordSize);
}

// Leaves `record` as it was on a negative index or a short read, so a partial record at the end of
// the file counts as no record.
bool read_voter(DosFile& file, std::int64_t i, VoterRecord& record) {
  std::uint8_t bytes[VoterRecordSize];
  if (i < 0 || dos_read_at(file, voter_offset(i), bytes, sizeof bytes) != sizeof bytes) {
    return false;
  }
  record = decode_voter(bytes);
  return true;
}

// The caller's record: where the door found it, else by name (another
// node's logon may have added callers since), else a new one at the end,
// over a partial record if any. -1 when there is no room for one.
std::int64_t find_caller(DosFile& voters, const VoteIntent& intent, VoterRecord& record) {
  const std::string_view name = field_text(intent.caller);
  if (read_voter(voters, intent.voter_at, record) && field_text(record.voter_name) == name) {
    return intent.voter_at;
  }
  std::int64_t i = 0;
  for (; i < MaxVoterRecords && read_voter(voters, i, record); ++i) {
    if (field_text(record.voter_name) == name) return i;
  }
  // Here `i` is the first position without a whole record, so a new one leaves no gap. With 2
  // whole records and 100 stray bytes, `i` is 2 and the write starts at byte 472, over those
  // bytes.
  if (i >= MaxVoterRecords) return -1;
  // The search left the last record it read in here; without this reset the new caller would
  // inherit that record's marks.
  record = VoterRecord{};
  std::memcpy(record.voter_name, intent.caller, VoterNameFieldSize);
  return i;
}

// The voter file, made again when it is gone, as the door makes it.
DosStatus open_voters(const BoardFiles& files, const OpenWait& wait, DosFile& voters) {
  DosStatus status = open_waiting(files.voter, "r+b", voters, wait);
  if (status != DosStatus::not_found) return status;
  // The append handle serves just to create the file and is closed again. The handle given back
  // comes from "r+b", as records are written in place.
  DosFile made;
  status = open_waiting(files.voter, "a+b", made, wait);
  if (status == DosStatus::ok) status = dos_close(made);
  if (status == DosStatus::ok) status = open_waiting(files.voter, "r+b", voters, wait);
  return status;
}

// Reads errno when called, so call it before any other operation that could change errno.
std::string failed_on(const std::string& name, const std::string& what) {
  return quoted(name) + " cannot be " + what + ": " + std::strerror(errno);
}

}  // namespace

Replayed replay_vote_intent(const BoardFiles& files, DosFile& held, const OpenWait& wait,
                            std::string& line) {
  std::string bytes;
  VoteIntent intent;
  if (!read_whole_unlocked(files.vote_intent, bytes)) {
    line = failed_on(files.vote_intent, "read");
    return Replayed::failed;
  }
  if (!decode_vote_intent(bytes, intent)) {
    line = "is no whole vote record of ours";
    return Replayed::not_proof;
  }
  const int n = intent.position;
  const BoothNow now = booth_now(intent, record_at(held, n));
  if (now == BoothNow::other) {
    line = "holds " + vote_name(intent) + ", but that question is no longer as the vote found it";
    return Replayed::not_proof;
  }
  DosFile voters;
  if (open_voters(files, wait, voters) != DosStatus::ok) {
    line = failed_on(files.voter, "opened to finish " + vote_name(intent));
    return Replayed::failed;
  }
  VoterRecord record;
  const std::int64_t at = find_caller(voters, intent, record);
  // When `at` is -1, `record` may still hold another caller's record from the search, so its marks
  // must not be looked at.
  const bool marked = at >= 0 && record.voted[n] != 0;
  if (now == BoothNow::not_counted && marked) {
    dos_close(voters);
    line = "holds " + vote_name(intent) + ", but the caller's mark is set and the count is not";
    return Replayed::not_proof;
  }
  // The count before the mark, as the door writes them: stopped in between,
  // this is done again from the count on.
  if (now == BoothNow::not_counted && !write_booth_at(held, n, intent.after)) {
    // The message is built before the close, which could overwrite the errno of the failed write.
    line = failed_on(files.booth, "written to finish " + vote_name(intent));
    dos_close(voters);
    return Replayed::failed;
  }
  // True from the start when the mark was already there; otherwise it becomes true only through a
  // whole write of the voter record.
  bool stored = marked;
  if (!marked && at >= 0) {
    record.voted[n] = 1;
    std::uint8_t out[VoterRecordSize];
    encode_voter(record, out);
    stored = dos_write_at(voters, voter_offset(at), out, sizeof out) == sizeof out;
  }
  // A failed close may mean the new mark was lost, so it no longer counts as stored. A mark that
  // was there before stays stored, since nothing was written to the voter file.
  if (dos_close(voters) != DosStatus::ok) stored = stored && marked;
  // Also reached when the voter file has no room for the caller. The before image goes back
  // whether the count was written just now or before the interruption; otherwise the vote would
  // count with no mark to show for it.
  if (!stored && !write_booth_at(held, n, intent.before)) {
    line = failed_on(files.booth, "written to take back " + vote_name(intent));
    return Replayed::failed;
  }
  // Comes last, so that a replay stopped earlier still finds the intent and compares the images
  // again.
  if (!mark_vote_done(files.vote_intent)) {
    line = failed_on(files.vote_intent, "marked done");
    return Replayed::failed;
  }
  line = stored ? "Finished " + vote_name(intent) + " left half done by an interrupted door"
                : "Took back " + vote_name(intent) +
                      " left half done by an interrupted door: its mark could not be stored";
  return Replayed::done;
}

std::string describe_vote_intent(const BoardFiles& files, bool& proof) {
  proof = false;
  std::string bytes;
  VoteIntent intent;
  if (!read_whole_unlocked(files.vote_intent, bytes) || !decode_vote_intent(bytes, intent)) {
    return "no whole vote record of ours";
  }
  std::string booths;
  read_whole_unlocked(files.booth, booths);
  const std::size_t at = static_cast<std::size_t>(intent.position) * BoothRecordSize;
  // substr throws when its start lies past the end, so a position beyond the file gets an empty
  // string, which booth_now calls other.
  const BoothNow now =
      booth_now(intent, at < booths.size() ? booths.substr(at, BoothRecordSize) : std::string());
  if (now == BoothNow::other) {
    return "holds " + vote_name(intent) + ", but that question is no longer as the vote found it";
  }
  proof = true;
  // The voter file is not opened here, so whether the mark is stored remains unknown when the
  // count is there.
  return vote_name(intent) + ", left half done by an interrupted door (" +
         (now == BoothNow::counted ? "counted, the mark perhaps not yet stored"
                                   : "not counted yet") +
         "): the next program finishes it";
}
