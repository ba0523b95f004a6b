// A small program on the terminal console for the end-to-end test: it draws
// a known screen, logs every key as PC codes to a file, and leaves through
// the exit paths a real program takes.
//
//   screen_demo LOGFILE
//
// Keys: q returns from main; x calls exit(3); l reads a line at a prompt
// (logged as "line:TEXT", or "interrupted:TEXT" when broken off);
// h hides the cursor and u shows it again. Every key is logged first, as
// "xx" for a plain code or "00 xx" for an extended one (hexadecimal).
#include <cstdio>
#include <cstdlib>

#include "platform/screen/terminal_console.h"

namespace {

void draw(TextScreen& s) {
  screen_set_attr(s, 0x07);
  screen_clear_window(s);
  screen_set_window(s, {1, 1, 80, 1});
  screen_set_background(s, pc_cyan);
  screen_clear_window(s);
  screen_set_text_colour(s, pc_yellow);
  screen_write(s, " Screen demo ");
  screen_set_window(s, {1, 1, 80, 25});
  screen_set_attr(s, 0x00);
  screen_set_text_colour(s, pc_light_cyan);
  screen_goto(s, 10, 5);
  screen_write(s, "\311\315\315\315\315\315\315\315\315\315\315\315\315\315\273");
  for (int y = 6; y <= 8; ++y) {
    screen_goto(s, 10, y);
    screen_write(s, "\272             \272");
  }
  screen_goto(s, 10, 9);
  screen_write(s, "\310\315\315\315\315\315\315\315\315\315\315\315\315\315\274");
  screen_set_text_colour(s, pc_white);
  screen_goto(s, 12, 7);
  screen_write(s, "Invalid Key");
  screen_goto(s, 40, 5);
  screen_set_text_colour(s, pc_blink + pc_light_red);
  screen_write(s, "BLINK");
  screen_set_attr(s, 0x1F);  // white on blue
  screen_set_window(s, {40, 12, 50, 14});
  screen_clear_window(s);
  screen_write(s, "abcdefghijklmnopqrstuvwxyz0123456789");
  screen_set_window(s, {1, 1, 80, 25});
  screen_set_attr(s, 0x07);
  screen_goto(s, 1, 20);
  screen_write(s, "Keys:");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_demo LOGFILE\n");
    return 1;
  }
  std::FILE* log = std::fopen(argv[1], "w");
  if (!log) return 1;
  std::string error;
  std::unique_ptr<Console> con = open_terminal_console(TerminalOptions{}, error);
  if (!con) {
    std::fprintf(stderr, "screen_demo: %s\n", error.c_str());
    return 1;
  }
  TextScreen& s = con->screen();
  draw(s);
  std::fprintf(log, "ready\n");
  std::fflush(log);
  for (;;) {
    std::optional<PcKey> key = console_read_key(*con);
    if (!key) break;
    if (key->extended) {
      std::fprintf(log, "00 %02x\n", key->code);
    } else {
      std::fprintf(log, "%02x\n", key->code);
    }
    std::fflush(log);
    screen_goto(s, 1, 21);
    screen_clear_to_end_of_row(s);
    screen_write(s, key->extended ? "extended" : "plain");
    if (key->extended) continue;
    if (key->code == 'q') break;
    if (key->code == 'x') std::exit(3);
    if (key->code == 'h') screen_set_cursor(s, CursorShape::hidden);
    if (key->code == 'u') screen_set_cursor(s, CursorShape::underline);
    if (key->code == 'l') {
      screen_goto(s, 1, 22);
      screen_set_attr(s, pc_light_cyan);
      screen_write(s, "Select > ");
      std::string line;
      LineRead read = con->read_line(line, 5);
      if (read == LineRead::ended) break;
      std::fprintf(log, read == LineRead::interrupted ? "interrupted:%s\n" : "line:%s\n",
                   line.c_str());
      std::fflush(log);
      screen_set_attr(s, 0x07);
    }
  }
  con.reset();
  std::printf("demo done\n");
  return 0;
}
