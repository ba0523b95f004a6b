/*
 * Draws a question and its numbered answers, in a shaded box when the caller sees boxes and as
 * plain lines otherwise. Both layouts take the answers from the record up to answer_count and show
 * slot k as k + 1, which the prompt turns back into a slot by subtracting 1.
 */
#include "door/voting_screen.h"

#include "door/door_screen.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"

namespace {

void draw_boxed(const BoothRecord& record) {
  kit_printf("`bright blue`     " CP437_D_ULCORNER);
  // The inside of the box is 63 columns wide, and the rows below are measured to fit it.
  kit_repeat_char(cp437_char(CP437_D_HLINE), 63);
  kit_printf(CP437_D_URCORNER);
  kit_printf(
      "\n\r`bright blue`     " CP437_D_VLINE
      "                   `bright "
      "yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
          CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
      " "
      "`bright red` Voting `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
          CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
      " `bright blue`          "
      "       " CP437_D_VLINE);
  kit_printf("\n\r`bright blue`     " CP437_D_LTEE);
  kit_repeat_char(cp437_char(CP437_D_HLINE), 63);
  kit_printf(CP437_D_RTEE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  kit_printf("\n\r`bright blue`     " CP437_D_VLINE "`bright cyan` ");
  // The space before the question and these 62 columns make up the 63.
  show_caller_text(record.question, 62);
  kit_printf("`bright blue`" CP437_D_VLINE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  kit_printf("\n\r`bright blue`     " CP437_DV_LTEE CP437_HLINE
             "[`bright yellow` # `bright blue`]" CP437_HLINE
             "[`bright "
             "yellow`Answer`bright blue`]");
  // The line, the two headings and the line between them take 1 + 5 + 1 + 8 = 15 columns, which
  // leaves 48.
  kit_repeat_char(cp437_char(CP437_HLINE), 48);
  kit_printf(CP437_DV_RTEE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  for (int k = 0; k < record.answer_count; ++k) {
    kit_printf("\n\r`bright blue`     " CP437_D_VLINE " `bright white` %02d.  `bright cyan` ",
               k + 1);
    // The number and its spacing take 8 columns, which leaves 55 for the answer.
    show_caller_text(record.answers[k], 55);
    kit_printf("`bright blue`" CP437_D_VLINE "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  }
  kit_printf("\n\r`bright blue`     " CP437_D_LLCORNER);
  kit_repeat_char(cp437_char(CP437_D_HLINE), 63);
  kit_printf(CP437_D_LRCORNER "`white`" CP437_MEDIUM_SHADE CP437_MEDIUM_SHADE);
  kit_printf("\n\r`white`        ");
  // The shadow starts three columns in from the box's left edge and runs 64 columns, ending level
  // with the two shaded columns on the right.
  kit_repeat_char(cp437_char(CP437_MEDIUM_SHADE), 64);
}

void draw_plain(const BoothRecord& record) {
  kit_printf("\n\r Question: ");
  show_caller_text(record.question);
  kit_printf("\n\r\n\r [#]  [Answers]");
  for (int k = 0; k < record.answer_count; ++k) {
    kit_printf("\n\r`bright white` %02d. `bright cyan` ", k + 1);
    show_caller_text(record.answers[k], 60);
    kit_printf("`bright blue`");
  }
}

}  // namespace

void draw_voting_screen(const BoothRecord& record) {
  kit_clear_screen();
  if (caller_sees_boxes()) {
    draw_boxed(record);
  } else {
    draw_plain(record);
  }
}
