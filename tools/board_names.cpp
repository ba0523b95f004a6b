#include "tools/board_names.h"

BoardFiles board_names(const std::string& file_name_argument) {
  std::string base = "TALLYBOX";
  // A path is kept whole (names are no longer DOS names of eight letters);
  // only the last name's extension is dropped.
  if (!file_name_argument.empty()) {
    const std::size_t name = file_name_argument.find_last_of("/\\");
    base = file_name_argument.substr(
        0, file_name_argument.find('.', name == std::string::npos ? 0 : name + 1));
  }
  BoardFiles files;
  files.booth = base + ".QST";
  files.voter = base + ".USR";
  files.booth_temp = base + BoothTempExtension;
  files.voter_temp = base + ".UTM";
  files.old_copy = base + ".TMP";
  files.vote_intent = base + ".VTJ";
  return files;
}
