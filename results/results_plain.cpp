// The plain results layout of the door, as a text file: the same columns,
// the empty line that the creation time's own line feed leaves, the rules of
// 79 "-".
#include <cstdio>

#include "common/results_math.h"
#include "results/export_text.h"
#include "results/results_formats.h"

namespace {

struct PlainWriter {
  bool utf8;
  std::string out;

  // A piece of record text: shown, never obeyed.
  void text(std::string_view cp437) { out += utf8 ? cp437_as_utf8(cp437) : cp437_printable(cp437); }
  void layout(std::string_view ascii) { out += ascii; }
  void end_line() { out += utf8 ? "\n" : "\r\n"; }
};

void write_question(PlainWriter& w, const QuestionTally& q, const ResultsPage& page) {
  char created[32];
  creation_time_text(q.created, created);
  created[24] = '\0';  // its line feed is the empty line below
  w.text(q.question);
  w.end_line();
  if (page.show_creators) {
    // The door's line is wider than 79 columns for the longest names.
    w.layout("Question created by ");
    w.text(q.creator.substr(0, 79 - 20 - 4 - 24));
    w.layout(" on ");
  } else {
    w.layout("Question created on ");
  }
  w.layout(created);
  w.end_line();
  w.end_line();
  if (q.total_votes == 0) {
    w.layout("Nobody has voted on this question yet.");
    w.end_line();
    return;
  }
  w.layout("Response                        Votes  Percent  Graph");
  w.end_line();
  w.layout(std::string(79, '-'));
  w.end_line();
  for (const AnswerTally& a : q.answers) {
    char columns[40];
    std::snprintf(columns, sizeof columns, "  %-5d  %3u%%     ", a.votes, a.percent);
    w.text(fitted(a.text, 30));
    w.layout(columns);
    w.layout(std::string(static_cast<std::size_t>(plain_bar_length(a.percent)), '='));
    w.end_line();
  }
  w.layout(std::string(79, '-'));
  w.end_line();
  char total[48];
  std::snprintf(total, sizeof total, "                         TOTAL: %d", q.total_votes);
  w.layout(total);
  w.end_line();
}

}  // namespace

std::string results_plain(const std::vector<QuestionTally>& questions, const ResultsPage& page,
                          bool utf8) {
  PlainWriter w{utf8, {}};
  if (!page.board_name.empty()) {
    const std::string name = utf8_as_cp437(page.board_name);
    w.text(name.substr(0, 79 - 17));
    w.layout(" - Voting Results");
    w.end_line();
    w.end_line();
  }
  for (std::size_t i = 0; i < questions.size(); ++i) {
    if (i > 0) w.end_line();
    write_question(w, questions[i], page);
  }
  if (questions.empty()) {
    w.layout("There are no questions.");
    w.end_line();
  }
  return w.out;
}
