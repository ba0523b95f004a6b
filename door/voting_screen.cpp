/*
 * Writes one booth record as a numbered ballot, coloured by codes inside the printed text. The
 * screen is cleared first, then the caller's box support chooses the framed or the plain layout;
 * both number the answers from 1.
 */
#include "door/voting_screen.h"

#include "door/door_screen.h"
#include "kit/kit.h"

namespace {

void draw_boxed(const BoothRecord& record) {
  kit_printf("`bright blue`     \311");
  kit_repeat_char('\315', 63);
  kit_printf("\273");
  kit_printf(
      "\n\r`bright blue`     \272                   `bright "
      "yellow`\260\261\262\333\260\261\262\333 "
      "`bright red` Voting `bright yellow` \333\262\261\260\333\262\261\260 `bright blue`          "
      "       \272");
  kit_printf("\n\r`bright blue`     \314");
  kit_repeat_char('\315', 63);
  kit_printf("\271`white`\261\261");
  kit_printf("\n\r`bright blue`     \272`bright cyan` ");
  // One blank plus 62 text columns fill the 63 between the bars.
  show_caller_text(record.question, 62);
  kit_printf("`bright blue`\272`white`\261\261");
  kit_printf(
      "\n\r`bright blue`     \307\304[`bright yellow` # `bright blue`]\304[`bright "
      "yellow`Answer`bright blue`]");
  kit_repeat_char('\304', 48);
  kit_printf("\266`white`\261\261");
  for (int k = 0; k < record.answer_count; ++k) {
    kit_printf("\n\r`bright blue`     \272 `bright white` %02d.  `bright cyan` ", k + 1);
    // The number and its blanks take 8 columns, which leaves 55 of the 63.
    show_caller_text(record.answers[k], 55);
    kit_printf("`bright blue`\272`white`\261\261");
  }
  kit_printf("\n\r`bright blue`     \310");
  kit_repeat_char('\315', 63);
  kit_printf("\274`white`\261\261");
  // The frame covers columns 6 to 70, so 64 cells from column 9 end the shadow at 72, below the
  // side shadow.
  kit_printf("\n\r`white`        ");
  kit_repeat_char('\261', 64);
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
