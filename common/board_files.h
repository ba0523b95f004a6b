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
// common/booth_open.h tells the cases apart and settles every one.
#pragma once

#include <string>

struct BoardFiles {
  std::string booth;        // the booth file (a link's own file when it is a link)
  std::string voter;        // the voter file (likewise)
  std::string booth_temp;   // the new booth file while the pair is replaced (.QNW)
  std::string voter_temp;   // the new voter file while the pair is replaced (.UTM)
  std::string old_copy;     // .TMP: the DOS-era PACK's copy of the booth file
  std::string vote_intent;  // .VTJ: kept; pending, a vote between count and mark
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

/// The whole file `name` into `bytes` (empty when it is missing), read past
/// any lock: only for a program that holds the booth file's lock, so that no
/// program of ours writes it meanwhile.
bool read_whole_unlocked(const std::string& name, std::string& bytes);
