/*
 * Lets the caller pick questions one after another and prints the vote counts of each as a table.
 * view_results loops on choose_question and hands the record it gets to show_results, which puts
 * in the network's sums, logs the view and then takes one of two layouts. Each layout prints a
 * line per answer, its percentage and bar worked out from that same record. Column widths are
 * spelled out in literals and repeat counts, so a change to one line of a table must be matched in
 * the others.
 */
#include "door/results_display.h"

#include <cstdio>
#include <string>

#include "common/results_math.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/network_poll.h"
#include "door/question_chooser.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"

namespace {

const char* const ViewResultsTitle =
    "                   `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
        CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
    " `bright white`View "
    "Results `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
        CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK "\n\r";

void show_plain(const BoothRecord& record) {
  char created[32];
  creation_time_text(record.created, created);
  kit_printf("`bright red`");
  // Record texts go through show_caller_text and not into a kit_printf format, because they may
  // hold control codes that must not reach the caller raw.
  show_caller_text(record.question);
  kit_printf("\n\r`dark red`Question created by ");
  show_caller_text(record.creator);
  kit_printf(" on %s\n\r", created);
  kit_printf(
      "`bright cyan`Response                        Votes  Percent  Graph\n\r`bright white`");
  kit_repeat_char('-', 79);
  kit_printf("\n\r");
  for (int k = 0; k < record.answer_count; ++k) {
    const unsigned percent = result_percent(record.votes[k], record.total_votes);
    kit_printf("`bright blue`");
    show_caller_text(record.answers[k], 30, true);
    // 48 columns come before the bar: 30 + 2 for the answer, 5 + 2 for the votes, 4 + 5 for the
    // percentage. A bar of more than 31 would run past the 79-character rules.
    kit_printf("  %-5d  %3u%%     `bright yellow`", record.votes[k], percent);
    kit_repeat_char('=', static_cast<std::uint8_t>(plain_bar_length(percent)));
    kit_printf("\n\r");
  }
  kit_printf("`bright white`");
  kit_repeat_char('-', 79);
  kit_printf("\n\r");
  kit_printf("`dark blue`                         TOTAL: %d\n\r\n\r", record.total_votes);
  press_enter();
}

// Each row has 63 columns between its borders; the heading row, for one, is 3 + 8 + 19 + 7 + 1 + 6
// + 1 + 7 + 11. From the second row on, two shaded cells after the right border draw a shadow.
void show_boxed(const BoothRecord& record) {
  kit_printf("`bright blue`     " CP437_D_ULCORNER);
  kit_repeat_char(cp437_char(CP437_D_HLINE), 63);
  kit_printf(CP437_D_URCORNER);
  kit_printf(
      "\n\r`bright blue`     " CP437_D_VLINE
      "               `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE
          CP437_FULL_BLOCK CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
      " "
      "`bright red` Voting Results `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE
          CP437_MEDIUM_SHADE CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
              CP437_LIGHT_SHADE
      " `bright "
      "blue`             " CP437_D_VLINE);
  kit_printf("\n\r`bright blue`     " CP437_D_LTEE);
  kit_repeat_char(cp437_char(CP437_D_HLINE), 63);
  kit_printf(CP437_D_RTEE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  kit_printf("\n\r`bright blue`     " CP437_D_VLINE "`bright cyan` ");
  show_caller_text(record.question, 62);
  kit_printf("`bright blue`" CP437_D_VLINE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  kit_printf("\n\r`bright blue`     " CP437_DV_LTEE CP437_HLINE CP437_HLINE CP437_HLINE
             "[`bright yellow`Answer`bright blue`]");
  kit_repeat_char(cp437_char(CP437_HLINE), 19);
  kit_printf("[`bright yellow`Votes`bright blue`]" CP437_HLINE
             "[`bright yellow`%%age`bright blue`]" CP437_HLINE
             "[`bright "
             "yellow`Graph`bright blue`]");
  kit_repeat_char(cp437_char(CP437_HLINE), 11);
  kit_printf(CP437_DV_RTEE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  for (int k = 0; k < record.answer_count; ++k) {
    const unsigned percent = result_percent(record.votes[k], record.total_votes);
    const int blocks = boxed_bar_length(record.votes[k], percent);
    kit_printf("\n\r`bright blue`     " CP437_D_VLINE " `bright white`");
    show_caller_text(record.answers[k], 30, true);
    kit_printf("  `bright yellow`%-5d `bright green`%3u%%  `bright red`", record.votes[k], percent);
    kit_repeat_char(cp437_char(CP437_SQUARE), static_cast<std::uint8_t>(blocks));
    // The fixed part of the row takes 45 of the 63 columns, which leaves 18 for bar and padding.
    // blocks must not exceed BoxedBarWidth: a difference of -1 would become 255 spaces in the
    // cast.
    kit_repeat_char(' ', static_cast<std::uint8_t>(BoxedBarWidth - blocks));
    kit_printf("`bright blue`" CP437_D_VLINE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  }
  kit_printf("\n\r`bright blue`     " CP437_D_LLCORNER);
  kit_repeat_char(cp437_char(CP437_D_HLINE), 26);
  kit_printf("[`bright cyan` Press Enter`bright blue` ]");
  kit_repeat_char(cp437_char(CP437_D_HLINE), 22);
  kit_printf(CP437_D_LRCORNER "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  // The shadow's bottom edge starts three columns right of the left border and ends under the side
  // shadow: 8 + 64 = 5 + 65 + 2.
  kit_printf("\n\r`white`        ");
  kit_repeat_char(cp437_char(CP437_MEDIUM_SHADE), 64);
  wait_enter();
}

}  // namespace

void show_results(const BoothRecord& own) {
  // On a network question the percentages and bars are of the network's sums.
  const BoothRecord record = with_network_totals(own);
  kit_clear_screen();
  // The log is read in terminals too, so the question's control codes go
  // into it as "?": a line end in a question cannot make a line of its own.
  std::string question = record.question;
  for (char& c : question) {
    // Without the cast, a signed char would make the CP437 codes from 0x80 up negative, and they
    // would be replaced as well.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  char line[128];
  std::snprintf(line, sizeof line, "Q: %s - V: %d", question.c_str(), record.total_votes);
  kit_log_write(line);
  // Tested on the network's sums and after logging: a question without votes still leaves a log
  // line, and the layouts are not entered with a total of zero.
  if (record.total_votes == 0) {
    show_refusal("Nobody has voted on this question yet.\n\r");
    return;
  }
  if (caller_sees_boxes()) {
    show_boxed(record);
  } else {
    show_plain(record);
  }
}

void view_results() {
  int screen_offset = 0;
  for (;;) {
    // The record as the list was built from it, read under the same lock.
    BoothRecord record;
    // The position serves only as the quit signal; the results come from record, so a PACK in
    // between cannot switch the question shown.
    const std::int16_t n =
        choose_question(door_state.results_filter, ViewResultsTitle, screen_offset, record);
    if (n < 0) return;
    show_results(record);
  }
}
