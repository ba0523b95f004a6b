// The results of a board in the four forms tallyresults writes. Each takes
// the tallies (question_tally.h) and returns the file's bytes.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "results/question_tally.h"

struct ResultsPage {
  std::string board_name;     // UTF-8, from the command line; may be empty
  bool show_creators = true;  // false: no creator's name anywhere
  std::time_t generated = 0;  // when the results were read
};

/// The door's plain layout for every question, 79 columns. CP437 with CR LF
/// line ends, or UTF-8 with LF.
std::string results_plain(const std::vector<QuestionTally>& questions, const ResultsPage& page,
                          bool utf8);

/// An ANSI bulletin in CP437: the door's boxed layout for every question,
/// then Ctrl-Z and a SAUCE record.
std::string results_ansi(const std::vector<QuestionTally>& questions, const ResultsPage& page);

/// JSON after docs/results.schema.json (UTF-8).
std::string results_json(const std::vector<QuestionTally>& questions, const ResultsPage& page);

/// One self-contained HTML page (UTF-8): no scripts, no other files.
std::string results_html(const std::vector<QuestionTally>& questions, const ResultsPage& page);
