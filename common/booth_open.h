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

#include <functional>
#include <string>
#include <vector>

#include "common/board_files.h"
#include "platform/dos_file.h"
#include "platform/dos_status.h"

enum class BoothUse {
  read,    // "rb", the shared lock
  change,  // "r+b", the exclusive lock
  create,  // "r+b", made empty first when missing
};

/// The program's own open of a shared file (its waits while another program
/// holds it): `mode` is "rb", "r+b" or "a+b".
using BoothFileOpen =
    std::function<DosStatus(const std::string& name, const char* mode, DosFile& file)>;

/// open_waiting for open_wait_limit_seconds.
DosStatus open_waiting_default(const std::string& name, const char* mode, DosFile& file);

/// The wait for a held file in whole seconds: 20, or TALLY_OPEN_WAIT when it
/// holds 1 to 20 (test set-ups with held files use it).
int open_wait_limit_seconds();

/// dos_open with the lock, retried while it gives access_denied, with short
/// sleeps growing to 50 ms, until `limit_seconds` have passed. `long_wait`
/// (when given) runs once when the file has been held for a second, so that
/// the program can say why it waits. Returns the last status.
DosStatus open_waiting(const std::string& name, const char* mode, DosFile& file, int limit_seconds,
                       const std::function<void()>& long_wait = nullptr);

struct BoothOpened {
  DosStatus status = DosStatus::ok;  // the open's, when it failed
  std::string refusal;               // a leftover that stopped it, and why
  std::vector<std::string> settled;  // what was done to leftovers, for the sysop
  bool ok() const { return status == DosStatus::ok && refusal.empty(); }
};

/// Opens the booth file of `files` for `use` through `open`, settling the
/// leftovers first. On ok `file` is open and locked; otherwise it is closed,
/// and `status` (the open failed) or `refusal` says why.
BoothOpened open_booth_file(const BoardFiles& files, BoothUse use, const BoothFileOpen& open,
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
