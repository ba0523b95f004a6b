/*
 * Works out the names that belong to one database and reads a file whole. Temporary names come
 * from sibling_name, so each lies in the same directory as its booth or voter file.
 */
#include "common/board_files.h"

#include "platform/dos_file.h"
#include "platform/dos_path.h"

std::string sibling_name(const std::string& name, const char* ext) {
  const std::size_t last_sep = name.find_last_of("\\/:");
  const std::size_t stem_start = last_sep == std::string::npos ? 0 : last_sep + 1;
  const std::size_t dot = name.rfind('.');
  // A dot before the last separator belongs to a directory: in C:\A.B\BASE the dot is at 4 and the
  // stem starts at 7, so ".TMP" is added to the whole name.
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

bool read_whole_unlocked(const std::string& name, std::string& bytes) {
  bytes.clear();
  DosFile file;
  const DosStatus status = dos_open(name, "rb", file, false);
  if (status == DosStatus::not_found) return true;
  if (status != DosStatus::ok) return false;
  char block[8192];
  for (;;) {
    const std::size_t got = dos_read(file, block, sizeof block);
    bytes.append(block, got);
    if (got < sizeof block) break;
  }
  // A short block ends the loop at the end of the file and on a failed read alike; only the error
  // flag tells them apart.
  const bool read = !file.error;
  dos_close(file);
  return read;
}
