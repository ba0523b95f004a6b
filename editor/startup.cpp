/*
 * Brings the editor from a bare screen to browsing. The run draws the frame, takes the path from a
 * lone argument or the chooser, opens or creates that file and counts its records by reading them
 * in turn. An empty file leads through the new-record sequence before browsing. The steps share
 * the Editor, whose ended state is checked before each next stage, so a run that ends early falls
 * through to the exit code.
 */
#include "editor/startup.h"

#include <cerrno>

#include "common/multitasker.h"
#include "editor/boxes.h"
#include "editor/browse.h"
#include "editor/database_chooser.h"
#include "editor/frame.h"
#include "editor/record_edit.h"
#include "editor/record_screen.h"
#include "editor/screen_text.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_reason.h"

namespace {

// Five characters in three colours, reversed with every whole record read.
void draw_progress_bar(TextScreen& screen, int record_count) {
  // Both branches write exactly five characters, which the five backspaces in count_records rely
  // on. Counts 0 and 2 put blue first, 1 and 3 yellow.
  if (record_count % 2 == 0) {
    write_in(screen, pc_light_blue, CP437_DARK_SHADE CP437_DARK_SHADE);
    write_in(screen, pc_light_red, CP437_MEDIUM_SHADE);
    write_in(screen, pc_yellow, CP437_LIGHT_SHADE CP437_LIGHT_SHADE);
  } else {
    write_in(screen, pc_yellow, CP437_LIGHT_SHADE CP437_LIGHT_SHADE);
    write_in(screen, pc_light_red, CP437_MEDIUM_SHADE);
    write_in(screen, pc_light_blue, CP437_DARK_SHADE CP437_DARK_SHADE);
  }
}

void report_no_file(Editor& editor) {
  TextScreen& screen = editor.screen();
  write_in(screen, pc_light_red + pc_blink, "\n\r ERROR: ");
  write_in(screen, pc_white, "Unable to creat new record, press [Anykey] to exit");
  // The exit code is set here only if the wait reports a key; otherwise the editor is left as the
  // wait left it.
  if (wait_any_key(editor)) editor_exit(editor, exit_no_file);
}

void count_records(Editor& editor) {
  TextScreen& screen = editor.screen();
  editor.record_count = 0;
  screen_write(screen, "\n\rScanning database ");
  draw_progress_bar(screen, 0);
  // The first read that is not whole ends the count. With three whole records, indexes 0 to 2
  // raise the count to 3, index 3 fails, and the bar is redrawn unchanged.
  for (int index = 0;; ++index) {
    bool whole = editor.booth_file->read_record(index, editor.current_record);
    if (whole) ++editor.record_count;
    cursor_off(editor);
    screen_write(screen, "\b\b\b\b\b");
    draw_progress_bar(screen, editor.record_count);
    if (!whole) break;
  }
}

}  // namespace

bool open_database(Editor& editor) {
  TextScreen& screen = editor.screen();
  screen_clear_window(screen);
  const char* operation = "open";
  BoothRecordsWait wait;
  wait.notice = [&screen] {
    write_in(screen, pc_white, "\n\r Waiting: another program is using the database ...");
  };
  std::string refused;
  // Keeps the last settled line beyond the callback, so it can replace the general failure text
  // below.
  wait.settled = [&screen, &refused](const std::string& line) {
    write_in(screen, pc_white, "\n\r " + line);
    refused = line;
  };
  DosStatus status = open_booth_records(editor.database_path, editor.booth_file, wait);
  // Saved at once, because the screen writes that follow may change errno.
  int error = errno;
  // Only a missing file is created; any other failure goes straight to the report, so an existing
  // file that cannot be opened is not replaced.
  if (status == DosStatus::not_found) {
    write_in(screen, pc_light_red, "\n\r WARNING: ");
    write_in(screen, pc_white, " Database \"" + editor.database_path + "\" not found.\n\r");
    screen_write(screen, "\n\r Creating new database ...");
    operation = "create";
    status = create_booth_records(editor.database_path, editor.booth_file, wait);
    error = errno;
  }
  if (status != DosStatus::ok) {
    editor.sysop_note = dos_failure_text(operation, editor.database_path, status, error);
    if (status == DosStatus::access_denied && !refused.empty()) editor.sysop_note = refused;
    report_no_file(editor);
    return false;
  }
  count_records(editor);
  return true;
}

int run_editor(Editor& editor, const std::vector<std::string>& args) {
  TextScreen& screen = editor.screen();
  detect_multitasker();
  release_time_slice();

  draw_header(editor);
  draw_key_bar(editor, KEYBAR_BROWSE);
  const std::string running = running_under_line();
  screen_write(screen, running);
  screen_goto(screen, 2, 4);
  screen_write(screen, running);

  // Paths are taken whole; one too long for the system fails with the
  // system's reason.
  if (args.size() == 1) {
    editor.database_path = args[0];
  } else {
    // Reached with no argument as well as with two or more.
    editor.database_path.clear();
    choose_database(editor);
  }
  if (!editor.ended() && open_database(editor)) {
    if (editor.record_count > 0) {
      screen_write(screen, "\n\r " CP437_SQUARE " " + std::to_string(editor.record_count) +
                               " record(s) read from database " + editor.database_path);
      screen_clear_window(screen);
    } else {
      screen_write(screen, "\n\r " CP437_SQUARE " NO RECORD FOUND\n\r");
      editor.console.pause(1000);
      screen_write(screen, "\n\r " CP437_SQUARE " Loading New Record template");
      editor.console.pause(1000);
      draw_record_labels(editor);
      new_record_sequence(editor);
    }
    // Asked again because the new-record sequence may have ended the editor.
    if (!editor.ended()) browse_records(editor);
  }
  // Without a recorded exit code the run counts as broken off.
  return editor.exit_code.value_or(exit_broken_off);
}
