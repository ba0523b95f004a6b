/*
 * Writes a vote's intent ahead of the two files it changes, so that an interrupted vote can be
 * carried on or undone from whole images of the booth record. Going forward, write_vote stores the
 * pending record, puts the after image in the booth file, sets the caller's mark and turns one
 * state byte to done; if the mark fails, the before image goes back. replay_vote_intent compares
 * the booth record on disk with both images to learn how far the vote came, then goes on with the
 * same write functions. Both work on a booth file their caller already holds, and that hold must
 * last until they return.
 */
#include "common/vote_intent.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/little_endian.h"
#include "common/step_seam.h"
#include "common/voter_file.h"
#include "platform/fixed_record_file.h"

namespace {

// Eight characters without a closing NUL, so sizeof Marker is exactly the length compared and
// copied.
constexpr char Marker[8] = {'T', 'B', 'V', 'O', 'T', 'E', 'J', '1'};
// The checksum covers bytes 0 to 1277 and leaves itself out. The state byte is among them, so the
// sum fits only while the record is pending.
constexpr std::size_t CheckedSize = VoteIntentSize - 4;
// Follows the two position bytes at 8 and 9. vote_record_state reads no further than this byte, 11
// bytes in all.
constexpr std::size_t StateAt = 10;
constexpr std::uint8_t Pending = 1;
constexpr std::uint8_t Done = 0;

// Catches a cut or damaged record; nothing here is secret.
std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
  // Unsigned, because the multiplication is meant to wrap modulo 2^32; overflow in a signed type
  // would be undefined.
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace

// Both images are encoded here, so the later writes and the undo copy ready bytes and work nothing
// out again. `voter_at` counts records, not bytes.
VoteIntent make_vote_intent(int position, std::int64_t voter_at, const char* caller,
                            const BoothRecord& before, const BoothRecord& after) {
  VoteIntent intent;
  intent.position = position;
  intent.voter_at = voter_at;
  // The name as the voter record holds it: NUL-padded, whatever the caller's buffer.
  std::memset(intent.caller, 0, VoterNameFieldSize);
  // strnlen keeps the copy inside the field when the name fills it without a NUL. The array's one
  // extra byte stays zero, so the name still ends as a C string.
  std::memcpy(intent.caller, caller, strnlen(caller, VoterNameFieldSize));
  encode_booth(before, intent.before);
  encode_booth(after, intent.after);
  return intent;
}

void encode_vote_intent(const VoteIntent& intent, std::uint8_t out[VoteIntentSize]) {
  // Clears byte 11 too, which no field fills, so that the checksum never depends on leftover
  // memory.
  std::memset(out, 0, VoteIntentSize);
  std::memcpy(out, Marker, sizeof Marker);
  put_le16(out + 8, static_cast<std::uint16_t>(intent.position));
  out[StateAt] = Pending;
  put_le32(out + 12, static_cast<std::uint32_t>(intent.voter_at));
  std::memcpy(out + 16, intent.caller, VoterNameFieldSize);
  std::memcpy(out + 52, intent.before, BoothRecordSize);
  std::memcpy(out + 52 + BoothRecordSize, intent.after, BoothRecordSize);
  // Must come last: a byte changed after this would make decode_vote_intent refuse the record.
  put_le32(out + CheckedSize, fnv1a(out, CheckedSize));
}

// Use `intent` only when this returns true. The early refusals leave it untouched, but a record
// refused for its range has already overwritten part of it.
bool decode_vote_intent(const std::string& bytes, VoteIntent& intent) {
  if (bytes.size() != VoteIntentSize) return false;
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // A done record is refused here as well, so only votes that still need work are decoded.
  if (std::memcmp(in, Marker, sizeof Marker) != 0 || in[StateAt] != Pending) return false;
  if (get_le32(in + CheckedSize) != fnv1a(in, CheckedSize)) return false;
  intent = VoteIntent{};
  intent.position = get_le16(in + 8);
  intent.voter_at = get_le32(in + 12);
  // A matching checksum does not prove the range. The position becomes a file offset and an index
  // into `voted`, so a value at or past the limit would reach outside both.
  if (intent.position >= MaxBoothRecords || intent.voter_at >= MaxVoterRecords) return false;
  std::memcpy(intent.caller, in + 16, VoterNameFieldSize);
  std::memcpy(intent.before, in + 52, BoothRecordSize);
  std::memcpy(intent.after, in + 52 + BoothRecordSize, BoothRecordSize);
  return true;
}

int open_vote_record(const std::string& name) {
  return fixed_record_open(name, VoteIntentSize);
}

int open_vote_record(const std::string& name, KeptFixedRecord& kept) {
  return fixed_record_keep(kept, name, VoteIntentSize);
}

bool write_vote_intent(int record, const VoteIntent& intent) {
  std::uint8_t bytes[VoteIntentSize];
  encode_vote_intent(intent, bytes);
  return fixed_record_write(record, 0, bytes, sizeof bytes);
}

// The checksum is left as it was and no longer fits, which does no harm: decode_vote_intent
// already turns a done record away by its state. The next vote writes the whole record over.
bool mark_vote_done(int record) {
  const std::uint8_t done = Done;
  return fixed_record_write(record, StateAt, &done, 1);
}

bool close_vote_record(int record) {
  return fixed_record_close(record);
}

bool mark_vote_done(const std::string& name) {
  const int record = open_vote_record(name);
  if (record < 0) return false;
  const bool marked = mark_vote_done(record);
  // The close stands first so that it runs even when the mark failed; the other way round, &&
  // would skip it and leave the record open.
  return close_vote_record(record) && marked;
}

// Tells the state from the header alone, without the checksum. A damaged record can therefore be
// reported as pending, and decode_vote_intent has to settle whether it is whole.
VoteRecordState vote_record_state(const std::string& name, KeptFixedRecord* kept) {
  std::uint8_t header[StateAt + 1];
  const FixedRecordLook look =
      kept ? fixed_record_look_kept(*kept, name, VoteIntentSize, header, sizeof header)
           : fixed_record_look(name, VoteIntentSize, header, sizeof header);
  switch (look) {
    case FixedRecordLook::missing:
    case FixedRecordLook::empty:
      return VoteRecordState::none;
    case FixedRecordLook::read:
      // The marker is tested before the state, since byte 10 of some other file of the same size
      // could happen to be 0 and would pass for a finished vote.
      if (std::memcmp(header, Marker, sizeof Marker) != 0) return VoteRecordState::stranger;
      if (header[StateAt] == Done) return VoteRecordState::none;
      return header[StateAt] == Pending ? VoteRecordState::pending : VoteRecordState::stranger;
    case FixedRecordLook::other:
      break;
  }
  return VoteRecordState::stranger;
}

// ---------------------------------------------------------------------------
// The writes of a vote.

namespace {

// Widened before multiplying, so the product is formed in 64 bits. Position 2 begins at byte 2 *
// 613 = 1226.
constexpr std::int64_t booth_offset(int n) {
  return static_cast<std::int64_t>(n) * static_cast<std::int64_t>(BoothRecordSize);
}

}  // namespace

// A short write counts as a failure, because a booth record written in part matches neither image.
bool write_count(DosFile& booths, const VoteIntent& intent) {
  return dos_write_at(booths, booth_offset(intent.position), intent.after, BoothRecordSize) ==
         BoothRecordSize;
}

// Puts back the whole earlier record, so an answer the vote added disappears along with its count.
bool take_back_count(DosFile& booths, const VoteIntent& intent) {
  return dos_write_at(booths, booth_offset(intent.position), intent.before, BoothRecordSize) ==
         BoothRecordSize;
}

// Works on a copy: `caller` gains the mark only once both the write and the close have succeeded.
// The file is closed even when the write failed, so `voters` must not be used afterwards.
bool write_mark_and_close(DosFile& voters, std::int64_t at, int n, VoterRecord& caller) {
  VoterRecord marked = caller;
  marked.voted[n] = 1;
  bool written = write_voter_at(voters, at, marked);
  if (dos_close(voters) != DosStatus::ok) written = false;
  if (written) caller = marked;
  return written;
}

DosStatus open_voters_for_vote(const std::string& name, const OpenWait& wait, DosFile& voters) {
  DosStatus status = open_waiting(name, "r+b", voters, wait);
  // Only a missing file is made anew. Any other failure, such as a file held too long, goes back
  // to the caller unchanged.
  if (status != DosStatus::not_found) return status;
  DosFile made;
  status = open_waiting(name, "a+b", made, wait);
  if (status == DosStatus::ok) status = dos_close(made);
  // Opened again because "a+b" sends each write to the end of the file, whereas the mark must go
  // to a chosen record.
  if (status == DosStatus::ok) status = open_waiting(name, "r+b", voters, wait);
  return status;
}

// ---------------------------------------------------------------------------
// The writing half.

VoteWritten write_vote(int record, DosFile& booths, DosFile& voters, const VoteIntent& intent,
                       VoterRecord& caller, bool& taken_back) {
  // The early returns leave this false, which says nothing about the count there; it has a meaning
  // only with mark_refused.
  taken_back = false;
  // A negative `record` is a failed open passed straight on. Without a stored intent an
  // interrupted vote could not be finished, so neither file is touched.
  if (record < 0 || !write_vote_intent(record, intent)) {
    dos_close(voters);
    return VoteWritten::no_intent;
  }
  vote_step(VoteStep::intent_written);
  if (!write_count(booths, intent)) {
    dos_close(voters);
    return VoteWritten::count_failed;
  }
  vote_step(VoteStep::counted);
  // The mark must come after the count. Replay takes a mark without its count as no proof, so a
  // vote stopped between the two writes in the opposite order could not be finished.
  const bool marked = write_mark_and_close(voters, intent.voter_at, intent.position, caller);
  if (!marked) taken_back = take_back_count(booths, intent);
  vote_step(VoteStep::marked);
  // A count left without its mark keeps its intent: the next program
  // finishes the vote or takes it back.
  if ((marked || taken_back) && !mark_vote_done(record)) {
    return marked ? VoteWritten::done_not_kept : VoteWritten::mark_refused;
  }
  vote_step(VoteStep::done);
  return marked ? VoteWritten::whole : VoteWritten::mark_refused;
}

// ---------------------------------------------------------------------------
// The finishing half.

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

// How the record on disk compares with the intent: equal to the after image, equal to the before
// image, or neither.
enum class BoothNow { counted, not_counted, other };

BoothNow booth_now(const VoteIntent& intent, const std::string& record) {
  // A position at or past the end of the file yields a short or empty record, which cannot be the
  // question voted on.
  if (record.size() != BoothRecordSize) return BoothNow::other;
  const std::string now = as_read(reinterpret_cast<const std::uint8_t*>(record.data()));
  // The after image is tried first because both images are equal when a full counter stays at
  // 32767. The answer is then counted, and only the mark is left to write.
  if (now == as_read(intent.after)) return BoothNow::counted;
  if (now == as_read(intent.before)) return BoothNow::not_counted;
  return BoothNow::other;
}

std::string record_at(DosFile& held, int n) {
  std::string bytes(BoothRecordSize, '\0');
  const std::size_t got = dos_read_at(held, booth_offset(n), bytes.data(), bytes.size());
  // Cut to what was read, so that a record missing from the file is not taken for one full of
  // zeros.
  bytes.resize(got);
  return bytes;
}

std::string vote_name(const VoteIntent& intent) {
  // Positions start at 0 and the sysop's numbers at 1: position 0 reads as question 1.
  return "the vote on question " + std::to_string(intent.position + 1) + " by " +
         std::string(field_text(intent.caller));
}

// The caller's record: where the door found it, else by name (another
// node's logon may have added callers since), else a new one at the end,
// over a partial record if any. -1 when there is no room for one.
std::int64_t find_caller(DosFile& voters, const VoteIntent& intent, VoterRecord& record) {
  std::int64_t count = 0;
  const std::int64_t at =
      locate_voter(voters, field_text(intent.caller), intent.voter_at, record, count);
  if (at >= 0) return at;
  // When the caller is not found, `count` is the place for the new record: with three whole
  // records and part of a fourth, the new one goes to position 3, over the partial one.
  if (count >= MaxVoterRecords) return -1;
  // Starts with clear marks, so replay sees this caller as unmarked. Nothing is stored here; the
  // record reaches the file through write_mark_and_close.
  record = VoterRecord{};
  std::memcpy(record.voter_name, intent.caller, VoterNameFieldSize);
  return count;
}

// Takes the reason from errno, so it has to be called before another file operation, such as
// closing the voter file, can change it.
std::string failed_on(const std::string& name, const std::string& what) {
  return quoted(name) + " cannot be " + what + ": " + std::strerror(errno);
}

}  // namespace

// The not_proof returns all come before the first count or mark is written. Progress is read from
// the files themselves: for a vote stopped after its count, the booth record equals the after
// image and the mark is clear, so the count is skipped, the mark written and the intent marked
// done.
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
  // Judged before the voter file is opened, because that open makes a missing file, which a record
  // that proves nothing must not cause.
  const BoothNow now = booth_now(intent, record_at(held, n));
  if (now == BoothNow::other) {
    line = "holds " + vote_name(intent) + ", but that question is no longer as the vote found it";
    return Replayed::not_proof;
  }
  DosFile voters;
  if (open_voters_for_vote(files.voter, wait, voters) != DosStatus::ok) {
    line = failed_on(files.voter, "opened to finish " + vote_name(intent));
    return Replayed::failed;
  }
  VoterRecord record;
  const std::int64_t at = find_caller(voters, intent, record);
  // With no room for the caller, `at` is -1 and the record is not consulted.
  const bool marked = at >= 0 && record.voted[n] != 0;
  // write_vote never sets the mark ahead of the count, so this pair is not one stopped between its
  // two writes, and counting now could add a second vote.
  if (now == BoothNow::not_counted && marked) {
    dos_close(voters);
    line = "holds " + vote_name(intent) + ", but the caller's mark is set and the count is not";
    return Replayed::not_proof;
  }
  // The count before the mark, as the door writes them: stopped in between,
  // this is done again from the count on.
  if (now == BoothNow::not_counted && !write_count(held, intent)) {
    line = failed_on(files.booth, "written to finish " + vote_name(intent));
    dos_close(voters);
    return Replayed::failed;
  }
  // True when the mark is in the file, from before or from the write below. With `at` at -1 it
  // stays false, and even a count written just above is taken back.
  bool stored = marked;
  if (!marked && at >= 0) {
    stored = write_mark_and_close(voters, at, n, record);
  } else if (dos_close(voters) != DosStatus::ok) {
    stored = stored && marked;
  }
  if (!stored && !take_back_count(held, intent)) {
    line = failed_on(files.booth, "written to take back " + vote_name(intent));
    return Replayed::failed;
  }
  // Reached with both halves stored or with neither, so the intent has done its work. If this
  // fails after a stored mark, the next replay finds count and mark in place and has only this
  // step left.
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
  // substr throws when its start lies past the end, so a position outside the file is passed on as
  // an empty record, which booth_now calls other.
  const BoothNow now =
      booth_now(intent, at < booths.size() ? booths.substr(at, BoothRecordSize) : std::string());
  if (now == BoothNow::other) {
    return "holds " + vote_name(intent) + ", but that question is no longer as the vote found it";
  }
  proof = true;
  // The voter file is not read here, so for a counted vote the text can only say that the mark is
  // perhaps missing.
  return vote_name(intent) + ", left half done by an interrupted door (" +
         (now == BoothNow::counted ? "counted, the mark perhaps not yet stored"
                                   : "not counted yet") +
         "): the next program finishes it";
}
