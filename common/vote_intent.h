// The record a vote keeps beside the pair while it writes its count and its
// mark (BASE.VTJ), so that a door killed between the two writes leaves
// neither half alone: whoever opens the pair next finishes the vote
// (common/vote_replay.h). One file of a fixed size, made the first time and
// kept: each vote writes it over in place as pending before its count and
// marks it done with one byte after its mark, all under the booth file's
// exclusive lock, so no vote makes or removes a name in the directory. Only
// a program that holds that lock ever finds a pending record.
//
//   offset size field
//        0    8 marker "TBVOTEJ1"
//        8    2 booth position n, little-endian
//       10    1 state: 1 pending, 0 done (a done record's other bytes are
//               the last vote's, and mean nothing)
//       11    1 zero
//       12    4 the caller's voter record: where it was found, or where a
//               new one goes (the file's whole records), little-endian
//       16   36 the caller's name, as in the voter record
//       52  613 booth record n before the vote
//      665  613 booth record n with the vote counted
//     1278    4 FNV-1a of bytes 0..1277, little-endian
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/booth_record.h"
#include "common/voter_record.h"

struct KeptFixedRecord;

inline constexpr std::size_t VoteIntentSize = 1282;

struct VoteIntent {
  int position = 0;
  std::int64_t voter_at = 0;
  char caller[VoterNameFieldSize + 1] = {};
  std::uint8_t before[BoothRecordSize] = {};
  std::uint8_t after[BoothRecordSize] = {};
};

/// The intent of counting `after` over `before` at booth position `position`
/// and marking it in the voter record of `caller` at `voter_at`.
VoteIntent make_vote_intent(int position, std::int64_t voter_at, const char* caller,
                            const BoothRecord& before, const BoothRecord& after);

void encode_vote_intent(const VoteIntent& intent, std::uint8_t out[VoteIntentSize]);

/// False when `bytes` are not a whole intact record (size, marker, checksum,
/// a position outside the booth file's range).
bool decode_vote_intent(const std::string& bytes, VoteIntent& intent);

/// The record file at `name` open for writing in place, made first when
/// there is none (exclusively, mode 0660 less the umask). Never through a
/// link, nor anything but a regular file of one link and of the record's
/// size (or empty, as a make stopped before its first write leaves it). -1
/// when it cannot be had.
int open_vote_record(const std::string& name);

/// The same, through a record a program keeps open from vote to vote (the
/// door's): `kept`'s descriptor while `name` still names its file. The
/// descriptor stays `kept`'s and is not closed after the vote.
int open_vote_record(const std::string& name, KeptFixedRecord& kept);

/// Writes the record as pending over the open file, in one write.
bool write_vote_intent(int record, const VoteIntent& intent);

/// Marks the record in the open file done, with a one-byte write.
bool mark_vote_done(int record);

/// False when the close reports a failed write.
bool close_vote_record(int record);

/// Opens the record at `name`, marks it done and closes it.
bool mark_vote_done(const std::string& name);

enum class VoteRecordState {
  none,      // no file, an empty one, or a record marked done
  pending,   // a record of ours marked pending (whole or not: see decode)
  stranger,  // anything else at the name
};

/// What is at `name`, from one read of the record's first bytes; through
/// `kept` (when given) while the name still names its file.
VoteRecordState vote_record_state(const std::string& name, KeptFixedRecord* kept = nullptr);
