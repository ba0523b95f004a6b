// tallyresults' command line.
#pragma once

#include <string>
#include <vector>

enum ResultsFormat : unsigned {
  results_text = 1,
  results_ansi_bulletin = 2,
  results_json_file = 4,
  results_html_page = 8,
  results_all_formats = 15,
};

struct ResultsCommand {
  std::string data_directory;     // empty: TALLY, then tally, then the current one
  std::string base = "TALLYBOX";  // the booth file is base + ".QST"
  std::string out_directory = ".";
  std::string out_name;  // the output files' stem; empty: the base
  unsigned formats = results_all_formats;
  bool utf8_text = false;
  std::string board_name;
  bool show_creators = true;
  int wait_seconds = 20;
};

/// Reads `args` (args[0] is the program). Returns false with `error` set for
/// an unknown option, a missing value or a second file name. The file name,
/// like the door's -P and tallymaint's argument, gives the base: its name up
/// to the first "." and at most 8 characters; a directory in front of it is
/// the data directory.
bool parse_results_command(const std::vector<std::string>& args, ResultsCommand& command,
                           std::string& error);
