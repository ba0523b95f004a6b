// The door's boxed results layout as an ANSI bulletin: box 65 columns wide,
// indented by 5, with a two-column shadow, one box per question. Every line
// of the box is built to its width, so a long question or an odd count
// cannot push a border out of its column.
#include <cstdio>

#include "common/results_math.h"
#include "platform/cp437_glyphs.h"
#include "platform/pc_colours.h"
#include "results/export_text.h"
#include "results/results_formats.h"
#include "results/sauce_record.h"

namespace {

constexpr int BoxInside = 63;
const char* const Indent = "     ";

// ANSI's colour numbers for PC colours 0-7 (ANSI puts red first, the PC blue).
constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct AnsiWriter {
  std::string out;
  // Matches no PC colour, so the first set always writes a sequence.
  int colour = -1;
  int lines = 0;

  void set(int pc_colour) {
    if (pc_colour == colour) return;
    colour = pc_colour;
    char sequence[16];
    // Each sequence starts with a reset, so brightness left by the previous colour is gone: 9
    // gives ESC[0;1;34m, and 1 after it gives ESC[0;34m.
    std::snprintf(sequence, sizeof sequence, "\x1b[0;%s3%dm", pc_colour >= 8 ? "1;" : "",
                  ansi_of_pc[pc_colour & 7]);
    out += sequence;
  }
  // CP437 layout characters or record text, never a control code.
  void put(int pc_colour, std::string_view cp437) {
    set(pc_colour);
    // Only the text passes through the filter; set writes its escape sequence straight to out,
    // because cp437_printable would turn the ESC into a question mark.
    out += cp437_printable(cp437);
  }
  void end_line() {
    out += "\r\n";
    ++lines;
  }
};

void shadow(AnsiWriter& w) {
  w.put(pc_light_grey, CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
}

// One line inside the box: "\272", the cells cut or padded to the box's
// inside, "\272", the shadow.
struct Cell {
  int colour;
  std::string text;
};
void box_line(AnsiWriter& w, const std::vector<Cell>& cells, bool with_shadow = true) {
  w.put(pc_light_blue, std::string(Indent) + CP437_D_VLINE);
  std::size_t used = 0;
  for (const Cell& cell : cells) {
    // used never exceeds BoxInside, so the subtraction cannot wrap; once the line is full, later
    // cells shrink to nothing.
    std::string text = cell.text.substr(0, BoxInside - used);
    used += text.size();
    w.put(cell.colour, text);
  }
  w.put(pc_light_blue, std::string(BoxInside - used, ' ') + CP437_D_VLINE);
  if (with_shadow) shadow(w);
  w.end_line();
}

void border(AnsiWriter& w, const char* left, const std::string& middle, const char* right,
            bool with_shadow) {
  w.put(pc_light_blue, std::string(Indent) + left + middle + right);
  if (with_shadow) shadow(w);
  w.end_line();
}

// The question across as many lines as it needs, broken at blanks.
std::vector<std::string> question_lines(const std::string& question) {
  // 61 leaves room for the blank that write_question puts in front and for one at the right
  // border.
  constexpr std::size_t width = BoxInside - 2;
  std::vector<std::string> lines;
  std::string rest = question;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    // With no blank there is nowhere to break, and a blank at the very start would give an empty
    // line, so both cases cut at 61 bytes. cut is thus at least 1, rest shrinks each time and the
    // loop ends.
    if (cut == std::string::npos || cut == 0) cut = width;
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut == width ? cut : cut + 1);
  }
  // An empty question still gives one line, so its box keeps a row.
  lines.push_back(rest);
  return lines;
}

void write_question(AnsiWriter& w, const QuestionTally& q) {
  const std::string rule(BoxInside, cp437_char(CP437_D_HLINE));
  border(w, CP437_D_ULCORNER, rule, CP437_D_URCORNER, false);
  const std::string title = CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
      CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
      "  Voting Results  " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
          CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE;
  // The title is 34 bytes, 8 of shading on each side of 18 of text, so the margin is (63 - 34) / 2
  // = 14 and box_line fills the 15 left over.
  const std::string margin((BoxInside - title.size()) / 2, ' ');
  box_line(w,
           {{pc_light_blue, margin},
            {pc_yellow, title.substr(0, 8)},
            {pc_light_red, title.substr(8, title.size() - 16)},
            {pc_yellow, title.substr(title.size() - 8)}},
           false);
  border(w, CP437_D_LTEE, rule, CP437_D_RTEE, true);
  for (const std::string& line : question_lines(q.question)) {
    box_line(w, {{pc_light_cyan, " " + line}});
  }
  if (q.total_votes == 0) {
    box_line(w, {{pc_light_red, " Nobody has voted on this question yet."}});
  } else {
    // This row bypasses box_line, so its parts have to add up to 63 by themselves: 4 + 6 + 21 + 5
    // + 3 + 4 + 3 + 5 + 12. A longer heading needs a shorter run of lines beside it.
    w.put(pc_light_blue,
          std::string(Indent) + CP437_DV_LTEE CP437_HLINE CP437_HLINE CP437_HLINE "[");
    w.put(pc_yellow, "Answer");
    w.put(pc_light_blue, "]" + std::string(19, cp437_char(CP437_HLINE)) + "[");
    w.put(pc_yellow, "Votes");
    w.put(pc_light_blue, "]" CP437_HLINE "[");
    w.put(pc_yellow, "%age");
    w.put(pc_light_blue, "]" CP437_HLINE "[");
    w.put(pc_yellow, "Graph");
    w.put(pc_light_blue, "]" + std::string(11, cp437_char(CP437_HLINE)) + CP437_DV_RTEE);
    shadow(w);
    w.end_line();
    for (const AnswerTally& a : q.answers) {
      char votes[16];
      std::snprintf(votes, sizeof votes, "%-5d ", a.votes);
      char percent[16];
      std::snprintf(percent, sizeof percent, "%3u%%  ", a.percent);
      const int blocks = boxed_bar_length(static_cast<std::int16_t>(a.votes), a.percent);
      // The answer takes 33 columns, votes of up to five digits 6 and the percentage 6, which
      // leaves 18 for the bar; box_line cuts a longer one.
      box_line(w, {{pc_white, " " + fitted(a.text, 30) + "  "},
                   {pc_yellow, votes},
                   {pc_light_green, percent},
                   {pc_light_red,
                    std::string(static_cast<std::size_t>(blocks), cp437_char(CP437_SQUARE))}});
    }
  }
  char total[32];
  std::snprintf(total, sizeof total, " TOTAL: %d ", q.total_votes);
  // Built only for its length: 12 votes give a 13-byte label and 63 - 26 - 13 = 24 line characters
  // after it, so the corner stays in place however many digits the total has.
  const std::string label = std::string("[") + total + "]";
  const std::size_t before = 26;
  w.put(pc_light_blue, std::string(Indent) + CP437_D_LLCORNER +
                           std::string(before, cp437_char(CP437_D_HLINE)) + "[");
  w.put(pc_light_cyan, total);
  w.put(pc_light_blue,
        "]" + std::string(BoxInside - before - label.size(), cp437_char(CP437_D_HLINE)) +
            CP437_D_LRCORNER);
  shadow(w);
  w.end_line();
  // 8 blanks and 64 shades end at column 72, level with the side shadow: indent 5, box 65, shadow
  // 2.
  w.put(pc_light_grey,
        std::string(8, ' ') + std::string(BoxInside + 1, cp437_char(CP437_MEDIUM_SHADE)));
  w.end_line();
}

}  // namespace

std::string results_ansi(const std::vector<QuestionTally>& questions, const ResultsPage& page) {
  AnsiWriter w;
  w.out = "\x1b[0m\x1b[2J\x1b[1;1H";
  const std::string board = utf8_as_cp437(page.board_name);
  if (!board.empty()) {
    const std::string name = board.substr(0, BoxInside + 2);
    w.put(pc_white,
          std::string(Indent) + std::string((BoxInside + 2 - name.size()) / 2, ' ') + name);
    w.end_line();
  }
  for (const QuestionTally& q : questions) {
    w.end_line();
    write_question(w, q);
  }
  if (questions.empty()) {
    w.end_line();
    w.put(pc_light_red, std::string(Indent) + "There are no questions.");
    w.end_line();
  }
  w.out += "\x1b[0m";
  SauceInfo sauce;
  sauce.title = "Voting Results";
  sauce.author = board;
  sauce.date = page.generated;
  // Taken after the closing reset and before Ctrl-Z is added, so the size covers the bulletin's
  // bytes without the end mark and the record.
  sauce.file_size = static_cast<std::uint32_t>(w.out.size());
  sauce.lines = w.lines;
  return w.out + '\x1a' + sauce_record(sauce);
}
