// The door's command line, as the BBS writes it in the door's set-up.
//
// Every argument is upper-cased and examined on its own, first to last:
// the whole-word switches -NOPAGE, -NOHANG, -NOQUE, -DEL and -LOCAL (also
// with "/"), then the letter options -S (drop-file directory), -P (secondary
// database), -D (data directory) and -C (security level with manager
// rights), and -LINE<kind> (which end of the caller's line to use).
// Anything else is ignored without a message. Paths are kept whole: the BBS's
// directories are as long as the system allows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit.h"

// Longest names the door keeps; longer ones are cut. (Paths are not cut.)
constexpr std::size_t MaxDatabaseName = 8;
constexpr std::size_t MaxLocalName = 30;

struct CommandLine {
  std::string drop_file_dir;                // -S
  std::string drop_file_dir_as_typed;       // -S in the sysop's letter case
  bool force_local = false;                 // -LOCAL
  std::string local_name;                   // typed at the local prompt
  bool secondary_database = false;          // -P given
  std::string database_name;                // -P, up to its first "."
  std::string data_dir;                     // -D
  std::string data_dir_as_typed;            // -D in the sysop's letter case
  std::optional<long> manager_level;        // -C
  LineChoice line = LineChoice::automatic;  // -LINESTDIO, -LINESOCKET, -LINEAUTO
  bool no_page = false;
  bool no_hangup = false;
  bool no_add = false;
  bool delete_locked = true;
};

/// Reads `args` (without the program name). `ask_local_name` runs each time
/// a -LOCAL argument is reached and returns the name typed; the last answer
/// counts, cut to MaxLocalName characters.
CommandLine read_command_line(const std::vector<std::string>& args,
                              const std::function<std::string()>& ask_local_name);

/// Cuts `text` to at most `max` bytes.
std::string cut_text(std::string text, std::size_t max);
