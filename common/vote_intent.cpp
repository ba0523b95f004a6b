/*
 * Turns a vote into a record of 1282 bytes and back, and moves that record's file between pending
 * and done. A vote is prepared with make_vote_intent, stored by write_vote_intent before its count
 * is written, and finished with mark_vote_done after its mark. vote_record_state takes a cheap
 * look at the marker and state byte, while decode_vote_intent also checks the checksum and ranges,
 * so a pending state does not yet mean a usable record.
 */
#include "common/vote_intent.h"

#include <cstring>

#include "common/little_endian.h"
#include "platform/fixed_record_file.h"

namespace {

constexpr char Marker[8] = {'T', 'B', 'V', 'O', 'T', 'E', 'J', '1'};
constexpr std::size_t CheckedSize = VoteIntentSize - 4;
constexpr std::size_t StateAt = 10;
constexpr std::uint8_t Pending = 1;
constexpr std::uint8_t Done = 0;

// Catches a cut or damaged record; nothing here is secret.
std::uint32_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace

VoteIntent make_vote_intent(int position, std::int64_t voter_at, const char* caller,
                            const BoothRecord& before, const BoothRecord& after) {
  VoteIntent intent;
  intent.position = position;
  intent.voter_at = voter_at;
  // The name as the voter record holds it: NUL-padded, whatever the caller's buffer.
  std::memset(intent.caller, 0, VoterNameFieldSize);
  // strnlen stops at 36 bytes, so a name that fills the field is taken without needing a NUL; the
  // array's extra byte stays zero and ends it.
  std::memcpy(intent.caller, caller, strnlen(caller, VoterNameFieldSize));
  encode_booth(before, intent.before);
  encode_booth(after, intent.after);
  return intent;
}

void encode_vote_intent(const VoteIntent& intent, std::uint8_t out[VoteIntentSize]) {
  std::memset(out, 0, VoteIntentSize);
  std::memcpy(out, Marker, sizeof Marker);
  put_le16(out + 8, static_cast<std::uint16_t>(intent.position));
  out[StateAt] = Pending;
  put_le32(out + 12, static_cast<std::uint32_t>(intent.voter_at));
  std::memcpy(out + 16, intent.caller, VoterNameFieldSize);
  std::memcpy(out + 52, intent.before, BoothRecordSize);
  std::memcpy(out + 52 + BoothRecordSize, intent.after, BoothRecordSize);
  // Comes last because the sum covers bytes 0 to 1277, the state byte among them.
  put_le32(out + CheckedSize, fnv1a(out, CheckedSize));
}

bool decode_vote_intent(const std::string& bytes, VoteIntent& intent) {
  if (bytes.size() != VoteIntentSize) return false;
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // Marking a record done changes byte 10 and leaves the old sum in place, so a finished record is
  // turned away here by its state, before the checksum is looked at.
  if (std::memcmp(in, Marker, sizeof Marker) != 0 || in[StateAt] != Pending) return false;
  if (get_le32(in + CheckedSize) != fnv1a(in, CheckedSize)) return false;
  // Also clears the byte past the caller's 36, which the copy below does not reach and which ends
  // a full-length name.
  intent = VoteIntent{};
  intent.position = get_le16(in + 8);
  intent.voter_at = get_le32(in + 12);
  // Position 199 is the last one accepted, as there are 200 booth records. A refusal here leaves
  // `intent` partly filled, so use it only after a true result.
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
  // The close stands first so that it runs even when marking failed; the other way round, && would
  // skip it and leave the file open.
  return close_vote_record(record) && marked;
}

VoteRecordState vote_record_state(const std::string& name, KeptFixedRecord* kept) {
  // Eleven bytes reach just through the state byte at offset 10.
  std::uint8_t header[StateAt + 1];
  const FixedRecordLook look =
      kept ? fixed_record_look_kept(*kept, name, VoteIntentSize, header, sizeof header)
           : fixed_record_look(name, VoteIntentSize, header, sizeof header);
  switch (look) {
    case FixedRecordLook::missing:
    case FixedRecordLook::empty:
      return VoteRecordState::none;
    case FixedRecordLook::read:
      if (std::memcmp(header, Marker, sizeof Marker) != 0) return VoteRecordState::stranger;
      if (header[StateAt] == Done) return VoteRecordState::none;
      return header[StateAt] == Pending ? VoteRecordState::pending : VoteRecordState::stranger;
    case FixedRecordLook::other:
      break;
  }
  return VoteRecordState::stranger;
}
