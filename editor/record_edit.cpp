/*
 * Edits current_record on the record screen, as an existing record or as a new one that is first
 * typed in field by field. A line number from 0 to EditLineCount - 1 ties it together: it selects
 * the field, its place, its shown text and the way Enter changes it. Changes go straight into
 * current_record, and only save_record writes them to the file. The cursor must rest on the
 * current line's first column between keys, because editing starts at the cursor.
 */
#include "editor/record_edit.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "editor/boxes.h"
#include "editor/edit_field.h"
#include "editor/frame.h"
#include "editor/help_pages.h"
#include "editor/record_screen.h"
#include "editor/screen_text.h"
#include "platform/dos_env.h"
#include "platform/dos_reason.h"

namespace {

struct LinePlace {
  int x, y;
};

LinePlace line_place(int line) {
  if (line == 0) return {13, 1};
  if (line <= MaxAnswers) return {13, line + 2};
  if (line == 16) return {13, 18};
  if (line == 17) return {37, 18};
  if (line == 18) return {63, 18};
  return {13, 19};
}

// Any line but 16 and 17 yields the deleted flag, so callers check is_flag_line first.
std::uint8_t& flag_of(BoothRecord& record, int line) {
  if (line == 16) return record.allow_add;
  if (line == 17) return record.mandatory;
  return record.deleted;
}
// The cast only lets the const version share the mapping above; the flag is returned by value and
// the record is not written.
std::uint8_t flag_of(const BoothRecord& record, int line) {
  return flag_of(const_cast<BoothRecord&>(record), line);
}

bool is_flag_line(int line) {
  return line >= 16 && line <= 18;
}

// Padding to the field's full width lets a repaint cover leftovers of a longer text and gives the
// highlight bar a constant length.
std::string line_value(const BoothRecord& record, int line) {
  if (line == 0) return pad_right(field_text(record.question), 60);
  if (line <= MaxAnswers) return pad_right(field_text(record.answers[line - 1]), 30);
  if (is_flag_line(line)) return yes_no(flag_of(record, line));
  return pad_right(field_text(record.creator), 35);
}

void goto_line(Editor& editor, int line) {
  LinePlace place = line_place(line);
  screen_goto(editor.screen(), place.x, place.y);
}

void finish_edit_screen(Editor& editor) {
  draw_record_labels(editor);
  show_record(editor);
  screen_goto(editor.screen(), 80, 20);
}

// Shown when the door could not take the record: its question list and the
// callers' voted marks hold MaxBoothRecords entries.
void notice_file_full(Editor& editor) {
  // The number is part of the text and does not follow MaxBoothRecords by itself.
  notice_box(editor, "Database Full: 200 Records", 25, 30);
}

}  // namespace

// Moves to the line twice: once to write the value, once to bring the cursor back to its start,
// where edit_line expects it.
void paint_line(Editor& editor, std::uint8_t background, int line) {
  TextScreen& screen = editor.screen();
  set_colours(screen, background, pc_white);
  goto_line(editor, line);
  screen_write(screen, line_value(editor.current_record, line));
  goto_line(editor, line);
  screen_set_background(screen, pc_black);
}

void edit_line(Editor& editor, int line) {
  BoothRecord& record = editor.current_record;
  TextScreen& screen = editor.screen();
  if (line == 0) {
    edit_field(editor, record.question, 60);
    // A foreign question longer than the field was shown past it; once it is
    // cut to the field, that tail must go (labels are redrawn only on leaving).
    if (!editor.ended() && field_text(record.question).size() <= 60) {
      screen_set_background(screen, pc_black);
      // The field covers columns 13 to 72, which leaves 8 columns on row 1; with the 2 blanks on
      // row 2 this clears a text of up to 70 characters.
      write_at(screen, 73, 1, pc_white, std::string(8, ' '));
      write_at(screen, 1, 2, pc_white, "  ");
    }
  } else if (line <= MaxAnswers) {
    edit_field(editor, record.answers[line - 1], 30);
  } else if (is_flag_line(line)) {
    screen_set_background(screen, pc_blue);
    std::uint8_t& flag = flag_of(record, line);
    // Stores exactly 0 or 1, whatever value the flag held before.
    flag = flag_set(flag) ? 0 : 1;
    screen_write(screen, yes_no(flag));
  } else {
    edit_field(editor, record.creator, 35);
  }
  screen_set_background(screen, pc_black);
}

// Up and Down stop at the first and last line. F9 skips the write but does not undo what was
// changed in current_record.
void edit_record(Editor& editor) {
  int line = 0;
  paint_line(editor, pc_blue, line);
  while (std::optional<PcKey> key = read_editor_key(editor)) {
    bool repaint = false;
    if (key->extended && key->code == scan_down) {
      if (line < EditLineCount - 1) {
        paint_line(editor, pc_black, line);
        ++line;
        repaint = true;
      }
    } else if (key->extended && key->code == scan_up) {
      if (line > 0) {
        paint_line(editor, pc_black, line);
        --line;
        repaint = true;
      }
    } else if (key->extended && key->code == scan_home) {
      paint_line(editor, pc_black, line);
      line = 0;
      repaint = true;
    } else if (!key->extended && key->code == key_enter) {
      edit_line(editor, line);
      if (editor.ended()) return;
      // Editing leaves the cursor behind the field or flag. No repaint is needed, as the value
      // already stands on blue.
      goto_line(editor, line);
    } else if (key->extended && key->code == scan_f1) {
      screen_clear_window(editor.screen());
      show_help(editor, 2);
      if (editor.ended()) return;
      draw_record_labels(editor);
      show_record(editor);
      repaint = true;
    } else if (key->extended && key->code == scan_f9) {
      paint_line(editor, pc_black, line);
      finish_edit_screen(editor);
      return;
    } else if (key->extended && key->code == scan_f10) {
      paint_line(editor, pc_black, line);
      // The result is not used: the screen closes even when the write failed, and save_record has
      // told the user by then.
      save_record(editor);
      if (editor.ended()) return;
      finish_edit_screen(editor);
      return;
    } else {
      // Letters whose codes equal the scan codes above are keys like any
      // other here: only the extended keys move, save or abort.
      TextScreen& screen = editor.screen();
      // The position is kept across the box so that a following Enter still edits at the start of
      // the line.
      int x = screen_where_x(screen), y = screen_where_y(screen);
      invalid_key_box(editor);
      screen_goto(screen, x, y);
    }
    if (repaint) paint_line(editor, pc_blue, line);
  }
}

// Counts the answers up to the first empty one, so "red", "", "blue" gives a count of 1, though
// all the texts are written. A new record goes to index record_count, just past the last, and the
// count grows only if the write succeeded.
bool save_record(Editor& editor) {
  BoothRecord& record = editor.current_record;
  std::int16_t count = 0;
  while (count < MaxAnswers && record.answers[count][0] != '\0') ++count;
  record.answer_count = count;

  bool written = false;
  if (editor.new_record_mode) {
    written = editor.booth_file->write_record(editor.record_count, record);
    if (written) ++editor.record_count;
  } else if (editor.record_index >= 0 && editor.record_index < editor.record_count) {
    written = editor.booth_file->write_record(editor.record_index, record);
  }
  // The sysop must not believe a change is stored when it is not; the browse
  // screen then reads back what the file really holds.
  if (!written) {
    // Copied before the strings are built, since those calls may change errno. The note counts
    // records from 1: index 4 is reported as record 5.
    const int error = errno;
    editor.sysop_note =
        dos_failure_text("save record " +
                             std::to_string(editor.new_record_mode ? editor.record_count + 1
                                                                   : editor.record_index + 1) +
                             " to",
                         editor.database_path, dos_status_from_errno(error), error);
    notice_box(editor, "Unable To Save Record", 28, 25);
  }
  return written;
}

// Clears the text arrays in full, so nothing of the record shown before gets into the new one.
// answer_count is left for save_record to set.
void load_template(Editor& editor) {
  BoothRecord& record = editor.current_record;
  std::memset(record.question, 0, sizeof record.question);
  std::memset(record.answers, 0, sizeof record.answers);
  for (std::int16_t& votes : record.votes) votes = 0;
  record.total_votes = 0;
  record.allow_add = record.mandatory = record.deleted = 0;
  set_field_text(record.creator, "SYSOP");
  record.created = static_cast<std::uint32_t>(editor.now ? editor.now() : dos_time_now());
}

// Asks for the question and every answer in turn. edit_field does not tell Enter from Esc, so Esc
// just moves on to the next field. Flags and creator keep their template values until edit_record.
void input_new_record(Editor& editor) {
  TextScreen& screen = editor.screen();
  BoothRecord& record = editor.current_record;
  load_template(editor);
  show_record(editor);

  screen_goto(screen, 13, 1);
  edit_field(editor, record.question, 60);
  if (editor.ended()) return;
  // edit_field leaves its field on blue; writing the text again on black takes the highlight off
  // before the next field.
  set_colours(screen, pc_black, pc_white);
  write_at(screen, 13, 1, pc_white, pad_right(field_text(record.question), 60));

  for (int i = 1; i <= MaxAnswers; ++i) {
    screen_goto(screen, 13, i + 2);
    edit_field(editor, record.answers[i - 1], 30);
    if (editor.ended()) return;
    set_colours(screen, pc_black, pc_white);
    write_at(screen, 13, i + 2, pc_white, pad_right(field_text(record.answers[i - 1]), 30));
  }
}

void new_record_sequence(Editor& editor) {
  // Checked before any input, so nobody types a record that has no room.
  if (editor.record_count >= MaxBoothRecords) {
    notice_file_full(editor);
    return;
  }
  draw_key_bar(editor, KEYBAR_NEW);
  input_new_record(editor);
  if (editor.ended()) return;
  // Must be set before edit_record, because it makes F10 append instead of overwriting the record
  // at record_index.
  editor.new_record_mode = true;
  draw_key_bar(editor, KEYBAR_EDIT);
  edit_record(editor);
  if (editor.ended()) return;
  draw_key_bar(editor, KEYBAR_BROWSE);
  editor.new_record_mode = false;
}
