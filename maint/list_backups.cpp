/*
 * Lists the numbered backups that lie beside a booth file, one line for each, with the time it was
 * made, its size and its record counts. The numbers come from the header that peek_backup fills
 * in; a file it refuses still gets a line, and the listing goes on.
 */
#include "maint/list_backups.h"

#include <sys/stat.h>

#include <ctime>

#include "common/booth_record.h"
#include "common/voter_record.h"
#include "maint/backup_file.h"
#include "maint/maint_command.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_path.h"

namespace {

// When the backup was made: its manifest is written as it is sealed, right
// before the commit; its booth file keeps the time of the board's last
// change, which is not the backup's.
std::string made_at(const std::string& name) {
  struct stat info;
  const std::string manifest = backup_manifest_name(name);
  // The backup's own time is only asked for when the manifest has none to give; the second call
  // then fills info. With neither to be had the time is shown as \"?\".
  if (stat(manifest.c_str(), &info) != 0 && stat(name.c_str(), &info) != 0) return "?";
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

int list_backups(ToolConsole& console, const BoardFiles& names) {
  console_printf(console,
                 "\n\r " CP437_SQUARE " Backups of Tallybox Voting Booth Database file \"%s\"",
                 names.booth.c_str());
  // Two forms of the name are kept: the resolved one reaches the files, while the one the user
  // gave is printed.
  const std::string on_disk = dos_resolve_path(names.booth);
  int listed = 0;
  for (int n = 1; n <= MaxBackups; ++n) {
    const std::string name = backup_name(on_disk, n);
    // Passes over a gap instead of stopping, so backups 1 and 3 are both listed when 2 is gone.
    if (dos_path_kind(name) == DosNameKind::missing) continue;
    ++listed;
    const std::string shown = backup_name(names.booth, n);
    BackupHeader header;
    bool has_sums = false;
    if (!peek_backup(name, header, has_sums)) {
      console_printf(console,
                     "\n\r " CP437_SQUARE " %2d  \"%s\"  %s  not a backup (CHECK tells more)", n,
                     shown.c_str(), made_at(name).c_str());
      continue;
    }
    const long long bytes = static_cast<long long>(header.booth_length) + header.voter_length +
                            (header.has_side ? header.side_length : 0);
    console_printf(
        console,
        "\n\r " CP437_SQUARE
        " %2d  \"%s\"  %s  %lld bytes: %lld Voting Booth(s), %lld User "
        "Record(s)",
        n, shown.c_str(), made_at(name).c_str(), bytes,
        static_cast<long long>(booth_record_count(header.booth_length)),
        static_cast<long long>(header.has_voters ? voter_record_count(header.voter_length) : 0));
  }
  if (listed == 0) {
    console_write(console,
                  "\n\r " CP437_SQUARE " No backups: PACK, RESET and RESTORE make one each");
  } else {
    console_printf(
        console, "\n\r " CP437_SQUARE " Total %d backup(s); RESTORE n puts backup n back", listed);
  }
  // Finding no backups, or one that cannot be read as such, still counts as a completed listing.
  return maint_exit_completed;
}
