// The one way into a database's booth file, for every program: to read it,
// to change it, or to make it when it is missing. Whatever an interrupted
// replacement left beside the pair is settled first, under the booth file's
// lock (which no replacement can hold meanwhile); what cannot be proved to
// be ours is never deleted.
//
//   ours, not committed   .QNW (and .UTM), or an earlier release's .TMP with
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

enum class BoothUse {
  read,    // "rb", the shared lock
  change,  // "r+b", the exclusive lock
  create,  // "r+b", made empty first when missing
};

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
BoothOpened open_booth_file(const BoardFiles& files, BoothUse use, const OpenWait& wait,
                            DosFile& file);

/// One leftover as CHECK reports it: its name and its case.
struct LeftoverLine {
  std::string file;
  std::string what;
};

/// The leftovers beside the pair as they are, without changing anything: one
/// line for each, naming its case (empty when there are none). For CHECK.
std::vector<LeftoverLine> describe_leftovers(const BoardFiles& files);

/// The whole file `name` into `bytes` (empty when it is missing), read past
/// any lock: only for a program that holds the booth file's lock, so that no
/// program of ours writes it meanwhile.
bool read_whole_unlocked(const std::string& name, std::string& bytes);

/// True when `copy` (a .TMP) is the DOS-era PACK's copy of the booth file
/// whose bytes are now `booths`: whole records, of which the undeleted ones
/// begin with every byte of `booths`.
bool is_old_pack_copy(const std::string& copy, const std::string& booths);
