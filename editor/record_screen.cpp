#include "editor/record_screen.h"

#include <cstdio>

#include "editor/screen_text.h"

void draw_record_labels(Editor& editor) {
  TextScreen& screen = editor.screen();
  set_colours(screen, pc_black, pc_light_blue);
  screen_clear_window(screen);
  screen_write(screen, "  Question: ");
  screen_write(screen, "\n\r");
  for (int i = 0; i < MaxAnswers; ++i)
    screen_write(screen, "\n\r    Answer:                                 No. of Answers:");
  screen_write(screen, "\n\rAdd Answer:              Mandatory:                Deleted: ");
  screen_write(screen, "\n\rCreated by: ");
}

const char* yes_no(std::uint8_t flag) {
  return flag_set(flag) ? "YES" : "NO ";
}

void show_record(Editor& editor) {
  TextScreen& screen = editor.screen();
  const BoothRecord& record = editor.current_record;
  set_colours(screen, pc_black, pc_white);
  // A question of 61 to 70 characters (only a foreign file holds one) runs
  // past column 72, and its last two into the empty row below; the next
  // record shown must not keep that tail, so the rest of the row is cleared.
  write_at(screen, 1, 2, pc_white, "  ");
  write_at(screen, 13, 1, pc_white, pad_right(field_text(record.question), 68));
  for (int i = 0; i < MaxAnswers; ++i) {
    write_at(screen, 13, 3 + i, pc_white, pad_right(field_text(record.answers[i]), 30));
    // The count is shown as the unsigned 16-bit number it is on disk, padded
    // to the widest such number so no digit of a longer count stays behind.
    char count[8];
    std::snprintf(count, sizeof count, "%-5u",
                  static_cast<unsigned>(static_cast<std::uint16_t>(record.votes[i])));
    write_at(screen, 63, 3 + i, pc_white, count);
  }
  write_at(screen, 13, 18, pc_white, yes_no(record.allow_add));
  write_at(screen, 37, 18, pc_white, yes_no(record.mandatory));
  write_at(screen, 63, 18, pc_white, yes_no(record.deleted));
  write_at(screen, 13, 19, pc_white, pad_right(field_text(record.creator), 35));
  screen_goto(screen, 13, 1);
  screen_set_background(screen, pc_black);
}
