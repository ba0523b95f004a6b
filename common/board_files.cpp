#include "common/board_files.h"

#include "common/vote_intent.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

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
  files.booth_temp = sibling_name(files.booth, BoothTempExtension);
  files.old_copy = sibling_name(files.booth, ".TMP");
  files.voter_temp = sibling_name(files.voter, ".UTM");
  files.vote_intent = sibling_name(files.booth, ".VTJ");
  return files;
}

PairState pair_state(const BoardFiles& files) {
  const DosNameKind booth_temp = dos_path_kind(files.booth_temp);
  const DosNameKind voter_temp = dos_path_kind(files.voter_temp);
  const DosNameKind old_copy = dos_path_kind(files.old_copy);
  if (booth_temp == DosNameKind::other || voter_temp == DosNameKind::other ||
      old_copy == DosNameKind::other) {
    return PairState::foreign;
  }
  if (booth_temp == DosNameKind::file) return PairState::uncommitted;
  if (old_copy == DosNameKind::file) {
    return voter_temp == DosNameKind::file ? PairState::uncommitted : PairState::old_pack;
  }
  if (voter_temp == DosNameKind::file) return PairState::committed;
  // Last: a vote is finished on the pair as it stands once the rest is
  // settled.
  if (vote_record_state(files.vote_intent, files.kept_vote_intent) != VoteRecordState::none) {
    return PairState::vote_pending;
  }
  return PairState::whole;
}
