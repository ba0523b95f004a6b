#include "kit/drop_file_update.h"

#include "kit/exitinfo_layout.h"
#include "kit/kit_state.h"
#include "platform/dos_file.h"

namespace {
bool is_exitinfo(DropFileKind kind) {
  return kind == DropFileKind::exitinfo_ra2 || kind == DropFileKind::exitinfo_ra_extended ||
         kind == DropFileKind::exitinfo_quickbbs || kind == DropFileKind::exitinfo_ra_base;
}
}  // namespace

void update_drop_file(KitState& k) {
  const long minutes = k.seconds_adjust / 60;
  if (!is_exitinfo(k.drop.kind) || minutes == 0 || !door_control.drop_file_path[0]) return;
  DosFile file;
  if (dos_open(door_control.drop_file_path, "r+b", file, false) != DosStatus::ok) return;
  // Only the one field is rewritten, and only when the file is still the
  // size it had (so still the layout it was read as).
  const std::size_t at = exitinfo_layout(k.drop.kind).time_limit;
  unsigned char field[2];
  if (exitinfo_kind_of_size(static_cast<std::size_t>(dos_file_length(file))) == k.drop.kind &&
      dos_seek(file, static_cast<std::int64_t>(at), SEEK_SET) && dos_read(file, field, 2) == 2) {
    long limit = field[0] | (field[1] << 8);
    limit += minutes;
    if (limit < 0) limit = 0;
    if (limit > 32767) limit = 32767;
    field[0] = static_cast<unsigned char>(limit & 0xFF);
    field[1] = static_cast<unsigned char>(limit >> 8);
    if (dos_seek(file, static_cast<std::int64_t>(at), SEEK_SET)) dos_write(file, field, 2);
  }
  dos_close(file);
}
