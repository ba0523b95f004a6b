// The two files of one database, and how the programs that share them keep
// the pair in step.
//
// The booth file's exclusive lock stands for the pair: a program changes
// either file, or reads a caller's voter marks, only while it holds a lock on
// the booth file (the voter file's own lock is taken inside it, never the
// other way round). A program that replaces the pair (PACK, RESET, RESTORE)
// writes the new booth file as BASE.QNW and the new voter file as BASE.UTM,
// then renames .QNW over the booth file (the commit) and .UTM over the voter
// file, holding the locks of old and new files throughout. The whole
// protocol, step by step, is in docs/file-protocol.md.
//
// What is left behind tells how far a replacement got:
//   no .QNW, no .UTM   the pair is whole
//   .QNW (and .UTM)    not committed: the booth and voter files are the old
//                      pair, untouched; the leftovers are only thrown away
//   .UTM only          committed: the booth file is new, the voter file still
//                      old; .UTM must take its place before any mark is read
// A BASE.TMP is not ours: the DOS-era PACK renamed the booth file to it while
// it wrote the new one, so it may be the only whole copy of the booths (release
// 2.00 wrote .TMP with a .UTM: that pair is ours).
// A BASE.VTJ is kept: marked pending, it is a vote a door stopped between
// its count and its mark (common/vote_intent.h).
// common/booth_open.h settles every case.
#pragma once

#include <string>

struct KeptFixedRecord;

struct BoardFiles {
  std::string booth;        // the booth file (a link's own file when it is a link)
  std::string voter;        // the voter file (likewise)
  std::string booth_temp;   // the new booth file while the pair is replaced (.QNW)
  std::string voter_temp;   // the new voter file while the pair is replaced (.UTM)
  std::string old_copy;     // .TMP: the DOS-era PACK's copy of the booth file
  std::string vote_intent;  // .VTJ: kept; pending, a vote between count and mark
  // The .VTJ as a door keeps it open from vote to vote, looked at through
  // it while the name still names it (none: looked at by name).
  KeptFixedRecord* kept_vote_intent = nullptr;
};

/// The extension of the new booth file while the pair is replaced.
inline constexpr const char* BoothTempExtension = ".QNW";

/// The files of the database whose booth and voter files are named
/// `booth_name` and `voter_name` (DOS names). A name that is a symbolic link
/// stands for the file it leads to, and that file's temporary name lies
/// beside it: a replacement replaces the sysop's shared file, not the link.
BoardFiles board_files(const std::string& booth_name, const std::string& voter_name);

/// `name` with its extension (or, without one, nothing) replaced by `ext`
/// (".TMP"): the temporary name beside a file.
std::string sibling_name(const std::string& name, const char* ext);

enum class PairState {
  whole,
  uncommitted,   // our unfinished replacement's .QNW (or release 2.00's
                 // .TMP with its .UTM): the pair is whole, throw them away
  committed,     // an unfinished replacement's .UTM alone: put it in place
  old_pack,      // a .TMP alone: the DOS-era PACK's copy, or something unknown
  foreign,       // a leftover name that is no ordinary file: left alone
  vote_pending,  // only a .VTJ marked pending: a door stopped inside a vote
                 // (or anything else at that name), finished or moved aside
};

/// What the leftovers beside the pair show, by their names alone (one look
/// at each). Meaningful only to a program that holds the booth file's lock
/// (else a live replacement may be under way).
PairState pair_state(const BoardFiles& files);
