// The vote's journal: the record a vote keeps beside the pair while it
// writes its count and its mark (BASE.VTJ), so that a door killed between
// the two writes leaves neither half alone, and both halves of its use side
// by side: the writing (the door's vote, common/vote_commit.h) and the
// finishing (whoever opens the pair next, common/booth_open.h), which write
// the count, the mark and the count taken back through the same functions. One file of a fixed
// size, made the first time and kept: each vote writes it over in place as pending before its count
// and marks it done with one byte after its mark, all under the booth file's exclusive lock, so no
// vote makes or removes a name in the directory. Only a program that holds that lock ever finds a
// pending record.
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

#include "common/board_files.h"
#include "common/booth_record.h"
#include "common/open_wait.h"
#include "common/voter_record.h"
#include "platform/dos_file.h"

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

// ---------------------------------------------------------------------------
// The writes of a vote, in their order, the same for the vote and for its
// finishing.

/// Booth record n as the intent has it after the vote (the count), or as
/// before it (the count taken back), into the held booth file.
bool write_count(DosFile& booths, const VoteIntent& intent);
bool take_back_count(DosFile& booths, const VoteIntent& intent);

/// Sets mark n in `caller` and writes it at `at` of the held voter file,
/// then closes the file: a failed close is a failed write, and takes the
/// count back like one.
bool write_mark_and_close(DosFile& voters, std::int64_t at, int n, VoterRecord& caller);

/// The voter file opened "r+b", made again (empty, "a+b", which never cuts
/// a file another node made meanwhile) when it is gone.
DosStatus open_voters_for_vote(const std::string& name, const OpenWait& wait, DosFile& voters);

// ---------------------------------------------------------------------------
// The writing half: the door's vote, under the booth file's exclusive lock,
// with the voter file held at the caller's record.

enum class VoteWritten {
  whole,          // intent, count, mark, the intent marked done
  no_intent,      // the intent could not be written: nothing else was
  count_failed,   // the count's write failed: the intent stays pending, and
                  // the next program to open the pair finishes the vote
  mark_refused,   // the mark could not be stored: the count taken back (or,
                  // when that failed too, left to the next program with the
                  // intent pending)
  done_not_kept,  // counted and marked, but the intent could not be marked
                  // done: the next program finds both and only marks it
};

/// Writes the vote of `intent` through the open record file `record`, the
/// held booth file and the held voter file, in order: the intent, the count,
/// the mark (or the count taken back), the intent marked done, with the
/// vote's steps told to the seam between them. The voter file is closed.
/// `caller` is the caller's record at intent.voter_at, marked on whole.
/// `taken_back` says, on mark_refused, whether the count was taken back.
VoteWritten write_vote(int record, DosFile& booths, DosFile& voters, const VoteIntent& intent,
                       VoterRecord& caller, bool& taken_back);

// ---------------------------------------------------------------------------
// The finishing half: a vote a door left half done, finished by the program
// that next holds the booth file's exclusive lock, before it reads anything.
// Right whether the door stopped before, between or after its two writes,
// and when the finishing itself is stopped and done again:
//
//   booth record n    caller's mark   done
//   as before         clear           the count written, then the mark
//   as after          clear           the mark
//   as after          set             nothing
//   anything else, or as before with the mark already set:
//                     the record is no proof of what happened: nothing is
//                     changed, and the intent is moved aside
//
// The caller's record is looked for where the door found it, then by name;
// a caller no longer in the voter file (or a voter file that is gone) gets a
// new record with the mark, as the door would have given. A mark that cannot
// be stored takes the count back. The intent is marked done only after both.

enum class Replayed {
  done,       // the vote is whole (or was never counted); the intent marked done
  not_proof,  // not ours, or no longer the pair it was written for: move aside
  failed,     // a read or write failed: nothing more is done, the intent stays
};

/// Finishes the vote of the intent at files.vote_intent on the booth file
/// `held` (open "r+b" and locked), waiting for the voter file as `wait`
/// says. `line` receives what was done (or why the intent is no proof, or
/// what failed), for the sysop.
Replayed replay_vote_intent(const BoardFiles& files, DosFile& held, const OpenWait& wait,
                            std::string& line);

/// What the intent at files.vote_intent would come to, without changing
/// anything (for CHECK): `proof` false when it is no proof (see above).
std::string describe_vote_intent(const BoardFiles& files, bool& proof);
