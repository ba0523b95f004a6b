#include "common/board_files.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace {

std::string reason(const std::string& name, const char* what) {
  return "\"" + name + "\" " + what;
}

}  // namespace

std::string sibling_name(const std::string& name, const char* ext) {
  const std::size_t last_sep = name.find_last_of("\\/:");
  const std::size_t stem_start = last_sep == std::string::npos ? 0 : last_sep + 1;
  const std::size_t dot = name.rfind('.');
  const std::size_t end = dot == std::string::npos || dot < stem_start ? name.size() : dot;
  return name.substr(0, end) + ext;
}

BoardFiles board_files(const std::string& booth_name, const std::string& voter_name) {
  // Spelled as on the disk, so that every program finds the temporary names
  // with one look, without a search of the directory for another case.
  BoardFiles files;
  files.booth = dos_link_target(dos_resolve_path(booth_name));
  files.voter = dos_link_target(dos_resolve_path(voter_name));
  files.booth_temp = sibling_name(files.booth, ".TMP");
  files.voter_temp = sibling_name(files.voter, ".UTM");
  return files;
}

PairState pair_state(const BoardFiles& files) {
  const DosNameKind booth_temp = dos_path_kind(files.booth_temp);
  const DosNameKind voter_temp = dos_path_kind(files.voter_temp);
  if (booth_temp == DosNameKind::other || voter_temp == DosNameKind::other) {
    return PairState::foreign;
  }
  if (booth_temp == DosNameKind::file) return PairState::uncommitted;
  if (voter_temp == DosNameKind::file) return PairState::committed;
  return PairState::whole;
}

SettleResult settle_pair(const BoardFiles& files, std::string& problem) {
  problem.clear();
  switch (pair_state(files)) {
    case PairState::whole:
      return SettleResult::ok;
    case PairState::foreign:
      for (const std::string* name : {&files.booth_temp, &files.voter_temp}) {
        if (dos_path_kind(*name) == DosNameKind::other) {
          problem = reason(*name, "is not an ordinary file (a link or a directory?): "
                                  "left alone; remove it once you know what it is");
        }
      }
      return SettleResult::foreign;
    case PairState::uncommitted:
      for (const std::string* name : {&files.voter_temp, &files.booth_temp}) {
        if (dos_remove(*name) == DosStatus::io_error) {
          problem = reason(*name, "cannot be removed: ") + std::strerror(errno);
          return SettleResult::failed;
        }
      }
      dos_sync_directory(files.booth_temp);
      return SettleResult::ok;
    case PairState::committed:
      if (dos_replace(files.voter_temp, files.voter) != DosStatus::ok) {
        problem = reason(files.voter_temp, "cannot be renamed over ") + "\"" + files.voter +
                  "\": " + std::strerror(errno);
        return SettleResult::failed;
      }
      dos_sync_directory(files.voter);
      return SettleResult::ok;
  }
  return SettleResult::failed;
}
