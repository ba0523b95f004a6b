// The one way into a database's booth file, for every program: to read it,
// to change it, or to make it when it is missing. Whatever an interrupted
// replacement left beside the pair is settled first, under the booth file's
// lock (which no replacement can hold meanwhile); what cannot be proved to
// be ours is never deleted.
//
//   ours, not committed   .QNW (and .UTM), or release 2.00's .TMP with
//                         its .UTM: the pair is whole; they are removed
//   ours, committed       .UTM alone: renamed over the voter file
//   the DOS-era PACK's    .TMP alone, holding whole records, beside a booth
//   copy                  file that is missing, empty, cut, or a shorter list
//                         of the same undeleted booths: that PACK renamed the
//                         booth file to .TMP and was writing the new one; the
//                         .TMP is the whole copy and goes back (its voter
//                         file was not touched yet); a booth file it replaces
//                         is kept first as BASE.Knn
//   anything else at .TMP moved aside to BASE.Knn, and the work goes on
//   a vote half done      .VTJ (common/vote_intent.h): finished, or moved
//                         aside to BASE.Knn when it proves nothing
//   no ordinary file      (a link, a directory) at .QNW, .UTM or .TMP: left
//                         alone, and the open refused
#pragma once

#include <string>
#include <vector>

#include "common/board_files.h"
#include "common/open_wait.h"
#include "platform/dos_file.h"
#include "platform/dos_status.h"
#include "platform/fixed_record_file.h"

enum class BoothUse {
  read,    // "rb", the shared lock
  change,  // "r+b", the exclusive lock
  create,  // "r+b", made empty first when missing
};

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
/// at each; the vote record through `kept_record`, a door's, while its name
/// still names it). Meaningful only to a program that holds the booth file's lock
/// (else a live replacement may be under way).
PairState pair_state(const BoardFiles& files, KeptFixedRecord* kept_record = nullptr);

struct BoothOpened {
  DosStatus status = DosStatus::ok;  // the open's, when it failed
  std::string refusal;               // a leftover that stopped it, and why
  std::vector<std::string> settled;  // what was done to leftovers, for the sysop
  bool ok() const { return status == DosStatus::ok && refusal.empty(); }
};

/// Opens the booth file of `files` for `use`, waiting for it as `wait` says
/// (common/open_wait.h), settling the leftovers first: the one way every
/// program opens the pair. On ok `file` is open and locked; otherwise it is
/// closed, and `status` (the open failed) or `refusal` says why.
/// `kept_record`: the vote record a door keeps open from vote to vote.
BoothOpened open_booth_file(const BoardFiles& files, BoothUse use, const OpenWait& wait,
                            DosFile& file, KeptFixedRecord* kept_record = nullptr);

/// One leftover as CHECK reports it: its name and its case.
struct LeftoverLine {
  std::string file;
  std::string what;
};

/// The leftovers beside the pair as they are, without changing anything: one
/// line for each, naming its case (empty when there are none). For CHECK.
std::vector<LeftoverLine> describe_leftovers(const BoardFiles& files);

/// True when `copy` (a .TMP) is the DOS-era PACK's copy of the booth file
/// whose bytes are now `booths`: whole records, of which the undeleted ones
/// begin with every byte of `booths`.
bool is_old_pack_copy(const std::string& copy, const std::string& booths);
