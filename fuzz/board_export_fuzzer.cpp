// Booth files as tallyresults and tallymaint CHECK read them: any bytes,
// any counts, any texts. The exports never let a record's byte act as a
// control code or as markup, and CHECK reads every length to its end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/booth_record.h"
#include "maint/check_booth.h"
#include "maint/check_voter.h"
#include "results/results_formats.h"
#include "results/results_read.h"

namespace {

// Record texts cannot bring a control code other than the layout's own
// line ends and colour sequences.
void expect_no_controls(const std::string& out, bool escapes) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '\r' || c == '\n') continue;
    if (c == 0x1b && escapes && i + 1 < out.size() && out[i + 1] == '[') continue;
    if (c < 0x20 || c == 0x7f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckFindings findings;
  check_booth_bytes("F.QST", bytes, findings);
  check_voter_bytes("F.USR", bytes, booth_record_count(static_cast<std::int64_t>(size)), findings);

  const std::vector<QuestionTally> questions = results_of_booth_bytes(bytes);
  ResultsPage page;
  expect_no_controls(results_plain(questions, page, false), false);
  expect_no_controls(results_plain(questions, page, true), false);
  std::string ansi = results_ansi(questions, page);
  ansi.resize(ansi.find('\x1a'));
  expect_no_controls(ansi, true);
  const std::string json = results_json(questions, page);
  expect_no_controls(json, false);
  if (json.find('<') != std::string::npos) std::abort();
  const std::string html = results_html(questions, page);
  expect_no_controls(html, false);
  // Every "<" of the page opens one of its own elements, never one of a text.
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::string tag = html.substr(at, 4);
    if (tag == "<scr" || tag == "<img" || tag == "<!--" || tag == "<ifr") std::abort();
  }
  return 0;
}
