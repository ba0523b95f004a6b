// The results as one HTML page that a sysop copies to any web server: its
// style inside it, no script, nothing fetched from elsewhere (its content
// security policy forbids it), bars drawn by CSS, a layout that narrows to a
// phone's width. Every record text is escaped.
#include <cstdio>

#include "results/export_text.h"
#include "results/results_formats.h"

namespace {

const char* const Style =
    "body{margin:0;padding:1rem;background:#10131a;color:#e8e8e8;"
    "font:16px/1.4 system-ui,sans-serif}"
    "main{max-width:42rem;margin:0 auto}"
    "h1{font-size:1.5rem;color:#ffd75f;margin:0 0 .25rem}"
    ".generated{color:#9aa4b5;margin:0 0 1.5rem}"
    "section{background:#1b2130;border:1px solid #33405a;border-radius:.5rem;"
    "padding:.75rem 1rem;margin:0 0 1rem}"
    "h2{font-size:1.15rem;color:#5fd7ff;margin:0 0 .25rem;overflow-wrap:anywhere}"
    ".by{color:#9aa4b5;font-size:.85rem;margin:0 0 .75rem;overflow-wrap:anywhere}"
    "ol{list-style:none;margin:0;padding:0}"
    "li{margin:0 0 .6rem}"
    ".answer{display:flex;justify-content:space-between;gap:.5rem}"
    ".text{overflow-wrap:anywhere}"
    ".count{white-space:nowrap;color:#ffd75f}"
    ".bar{height:.6rem;background:#2a3347;border-radius:.3rem;overflow:hidden}"
    ".bar span{display:block;height:100%;background:#ff5f5f}"
    ".total{color:#9aa4b5;margin:.5rem 0 0}"
    ".none{color:#ff8787}";

// Turns the record's CP437 into UTF-8 first and escapes the result, so that the escaping sees the
// characters the page will hold. The board name is UTF-8 already and must not come through here.
std::string text(const std::string& cp437) {
  return html_escaped(cp437_as_utf8(cp437));
}

// Cuts by fixed positions: of "1994-12-05T14:03:07Z" the first 10 characters and the 8 from offset
// 11, which skips the "T", give "1994-12-05 14:03:07 UTC".
std::string date_text(std::time_t moment) {
  std::string iso = iso_8601_utc(moment);
  return iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC";
}

void write_question(std::string& out, const QuestionTally& q, const ResultsPage& page) {
  out += "<section>\n<h2>" + text(q.question) + "</h2>\n";
  out += "<p class=\"by\">Created ";
  if (page.show_creators) out += "by " + text(q.creator) + " ";
  out += "on <time datetime=\"" + iso_8601_utc(q.created) + "\">" + date_text(q.created) +
         "</time></p>\n";
  // This branch closes the section itself, since its return skips the closing tag at the end.
  if (q.total_votes == 0) {
    out += "<p class=\"none\">Nobody has voted on this question yet.</p>\n</section>\n";
    return;
  }
  out += "<ol>\n";
  for (const AnswerTally& a : q.answers) {
    // A count of zero or below draws an empty bar whatever the percentage is; the figure in the
    // text is a.percent either way.
    const unsigned bar = a.votes > 0 ? a.percent : 0;
    out += "<li><div class=\"answer\"><span class=\"text\">" + text(a.text) +
           "</span><span class=\"count\">" + std::to_string(a.votes) +
           (a.votes == 1 ? " vote, " : " votes, ") + std::to_string(a.percent) +
           "%</span></div><div class=\"bar\"><span style=\"width:" + std::to_string(bar) +
           "%\"></span></div></li>\n";
  }
  out += "</ol>\n<p class=\"total\">Total: " + std::to_string(q.total_votes) + "</p>\n";
  out += "</section>\n";
}

}  // namespace

std::string results_html(const std::vector<QuestionTally>& questions, const ResultsPage& page) {
  // Escaped once here, since the name goes into both the title and the heading as it stands.
  const std::string board = page.board_name.empty()
                                ? std::string("Voting Results")
                                : html_escaped(utf8_within_cp437(page.board_name));
  // The policy's 'unsafe-inline' for styles is what lets the style element and the bars' width
  // attributes work; without it default-src 'none' would block both and the bars would lose their
  // lengths.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'\">\n";
  out += "<title>" + board + "</title>\n<style>" + Style + "</style>\n</head>\n<body>\n<main>\n";
  out += "<h1>" + board + "</h1>\n";
  out += "<p class=\"generated\">Voting results of <time datetime=\"" +
         iso_8601_utc(page.generated) + "\">" + date_text(page.generated) + "</time></p>\n";
  for (const QuestionTally& q : questions) write_question(out, q, page);
  if (questions.empty()) out += "<p class=\"none\">There are no questions.</p>\n";
  out += "</main>\n</body>\n</html>\n";
  return out;
}
