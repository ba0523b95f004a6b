#include "door/network_poll.h"

#include <chrono>
#include <string>

#include "door/door_state.h"
#include "net/door_view.h"
#include "platform/dos_file.h"

namespace {

// Whether the base has a side file at all, looked at again every few
// seconds: most bases are not networked, and looking for a missing name
// without regard to case means reading the directory, on every results
// screen. A side file that appears (the first import) is seen within
// seconds.
bool networked() {
  const auto now = std::chrono::steady_clock::now();
  if (door_state.networked_checked == std::chrono::steady_clock::time_point{} ||
      now - door_state.networked_checked >= std::chrono::seconds(5)) {
    door_state.networked_checked = now;
    door_state.networked = dos_file_exists(door_state.database_name + ".NET");
  }
  return door_state.networked;
}

// The door works in its data directory (start-up changed into it). The side
// file is read again only when it changed (one stat per look).
NetworkTotals totals_of(const BoothRecord& record) {
  static SideView view;
  static std::string base, path;
  if (!networked()) return question_totals(nullptr, {}, record);
  if (base != door_state.database_name || !view.present) {
    base = door_state.database_name;
    path = side_file_path(".", base);
  }
  refresh_side_view(view, path);
  return network_totals(view, record);
}

}  // namespace

BoothRecord with_network_totals(const BoothRecord& record) {
  return with_totals(record, totals_of(record));
}

bool originates_here(const BoothRecord& record) {
  return totals_of(record).originates_here;
}
