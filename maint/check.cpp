#include "maint/check.h"

#include <algorithm>
#include <string>

#include "common/board_files.h"
#include "common/booth_open.h"
#include "common/booth_record.h"
#include "common/voter_record.h"
#include "maint/backup_file.h"
#include "maint/check_booth.h"
#include "maint/check_counts.h"
#include "maint/check_voter.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "tools/shared_read.h"

namespace {

// Closes its file however the check ends.
struct ReadFile {
  DosFile file;
  ReadFile() = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile() { dos_close(file); }
};

// The console is 80 columns wide: a long finding breaks between words, its
// later lines indented under its first word, rather than where the terminal
// would cut it. A word longer than a line (a deep path) keeps a line to itself.
constexpr std::size_t CheckWidth = 79;

void write_finding(ToolConsole& console, const std::string& text) {
  std::string line = " " CP437_SQUARE;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    if (line.size() > 3 && line.size() + 1 + word.size() > CheckWidth) {
      console_write(console, "\n\r" + line);
      line = "  ";
    }
    line += " " + word;
    at = end + 1;
  }
  console_write(console, "\n\r" + line);
}

int unreadable(ToolConsole& console, const std::string& name, DosStatus status) {
  console_printf(console, "\n\r " CP437_SQUARE " Error Opening \"%s\" (%s), Program Terminated",
                 name.c_str(), dos_status_name(status));
  return check_exit_unreadable;
}

// What an interrupted replacement, or the DOS-era PACK, left beside the
// pair. Looked at while the booth file is held, so no replacement can be
// making or removing them meanwhile.
void check_leftovers(const BoardFiles& files, CheckFindings& findings) {
  for (const LeftoverLine& line : describe_leftovers(files)) {
    findings.push_back({line.file, -1, line.what});
  }
}

// Every backup beside the booth file is checked whole, each of its files
// (the side file of a networked base too) against its manifest: the backup
// a RESTORE would need is found damaged now, not then.
void check_backups(const std::string& booth, CheckFindings& findings) {
  const std::string on_disk = dos_resolve_path(booth);
  for (int n = 1; n <= MaxBackups; ++n) {
    const std::string name = backup_name(on_disk, n);
    if (dos_path_kind(name) == DosNameKind::missing) continue;
    OpenBackup backup;
    const BackupCheck check = open_backup(name, backup);
    if (check != BackupCheck::whole) {
      findings.push_back(
          {name, -1, std::string("not a whole backup: ") + backup_check_text(check)});
    }
  }
}

}  // namespace

int check_database(ToolConsole& console, const BoardFiles& names, int wait_seconds) {
  console_printf(console, "\n\r " CP437_SQUARE " Check Tallybox Voting Booth Database file \"%s\"",
                 names.booth.c_str());
  ReadFile booth;
  DosStatus status = open_shared_read(names.booth, booth.file, wait_seconds);
  if (status == DosStatus::not_found) {
    // The DOS-era PACK renamed the booth file away while it worked.
    CheckFindings left;
    check_leftovers(board_files(names.booth, names.voter), left);
    for (const CheckFinding& finding : left)
      write_finding(console, finding.file + ": " + finding.what);
  }
  if (status != DosStatus::ok) return unreadable(console, names.booth, status);
  std::string booth_bytes;
  if (!read_whole_file(booth.file, booth_bytes)) {
    return unreadable(console, names.booth, DosStatus::io_error);
  }

  const BoardFiles files = board_files(names.booth, names.voter);
  CheckFindings findings;
  check_leftovers(files, findings);
  check_booth_bytes(names.booth, booth_bytes, findings);
  check_backups(names.booth, findings);

  // After a PACK's commit the renumbered file is the voter file to be.
  const bool committed_pack = pair_state(files) == PairState::committed;
  const std::string& voter_name = committed_pack ? names.voter_temp : names.voter;
  ReadFile voters;
  status = open_shared_read(voter_name, voters.file, wait_seconds);
  std::string voter_bytes;
  if (status == DosStatus::ok) {
    if (!read_whole_file(voters.file, voter_bytes)) {
      return unreadable(console, voter_name, DosStatus::io_error);
    }
  } else if (status != DosStatus::not_found) {
    return unreadable(console, voter_name, status);
  }
  const std::int64_t booth_records =
      booth_record_count(static_cast<std::int64_t>(booth_bytes.size()));
  check_voter_bytes(voter_name, voter_bytes, booth_records, findings);
  // A networked board's counters hold other systems' votes too.
  if (dos_name_kind(sibling_name(names.booth, ".NET")) == DosNameKind::missing) {
    check_counts_against_marks(names.booth, booth_bytes, voter_bytes, findings);
  }

  for (const CheckFinding& finding : findings) {
    if (finding.record < 0) {
      write_finding(console, finding.file + ": " + finding.what);
    } else {
      write_finding(console, finding.file + " record " + std::to_string(finding.record) + ": " +
                                 finding.what);
    }
  }
  const long long voter_records = voter_record_count(static_cast<std::int64_t>(voter_bytes.size()));
  console_printf(console,
                 "\n\r " CP437_SQUARE
                 " Total %zu finding(s) in %lld Voting Booth(s) and %lld User Record(s)",
                 findings.size(), static_cast<long long>(booth_records), voter_records);
  return findings.empty() ? check_exit_sound : check_exit_findings;
}
