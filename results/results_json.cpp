// The results as JSON, after docs/results.schema.json. Texts are the
// records' CP437 as UTF-8, control codes as their PC glyphs.
#include <cstdio>

#include "results/export_text.h"
#include "results/results_formats.h"

namespace {

// The version of docs/results.schema.json this writes. A field added keeps
// the version; a field changed or removed takes the next one.
constexpr int ResultsSchemaVersion = 1;

const char* boolean(bool value) {
  return value ? "true" : "false";
}

std::string text(const std::string& cp437) {
  return json_string(cp437_as_utf8(cp437));
}

void write_question(std::string& out, const QuestionTally& q, const ResultsPage& page) {
  out += "    {\n";
  out += "      \"position\": " + std::to_string(q.position) + ",\n";
  out += "      \"question\": " + text(q.question) + ",\n";
  if (page.show_creators) out += "      \"creator\": " + text(q.creator) + ",\n";
  out += "      \"created\": \"" + iso_8601_utc(static_cast<std::time_t>(q.created)) + "\",\n";
  out += std::string("      \"flags\": {\"allow_add\": ") + boolean(q.allow_add) +
         ", \"mandatory\": " + boolean(q.mandatory) + "},\n";
  out += "      \"total_votes\": " + std::to_string(q.total_votes) + ",\n";
  out += "      \"answers\": [";
  for (std::size_t k = 0; k < q.answers.size(); ++k) {
    const AnswerTally& a = q.answers[k];
    out += k == 0 ? "\n" : ",\n";
    out += "        {\"answer\": " + text(a.text) + ", \"votes\": " + std::to_string(a.votes) +
           ", \"percent\": " + std::to_string(a.percent) + "}";
  }
  out += q.answers.empty() ? "]\n" : "\n      ]\n";
  out += "    }";
}

}  // namespace

std::string results_json(const std::vector<QuestionTally>& questions, const ResultsPage& page) {
  std::string out = "{\n";
  out += "  \"schema_version\": " + std::to_string(ResultsSchemaVersion) + ",\n";
  const std::string board =
      page.board_name.empty() ? "null" : json_string(utf8_within_cp437(page.board_name));
  out += "  \"board\": " + board + ",\n";
  out += "  \"generated\": \"" + iso_8601_utc(page.generated) + "\",\n";
  out += "  \"questions\": [";
  for (std::size_t i = 0; i < questions.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    write_question(out, questions[i], page);
  }
  out += questions.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out;
}
