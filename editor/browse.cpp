#include "editor/browse.h"

#include "editor/boxes.h"
#include "editor/frame.h"
#include "editor/help_pages.h"
#include "editor/record_edit.h"
#include "editor/record_screen.h"

namespace {

enum class Then { show, stay };

// Reads the record to show from the file and shows it. The screen never
// shows a record the file does not hold: with no record to read (a file that
// holds none), only the labels stay.
void show_stored_record(Editor& editor) {
  if (editor.booth_file->read_record(editor.record_index, editor.current_record))
    show_record(editor);
  else
    draw_record_labels(editor);
}

Then act_on_extended(Editor& editor, std::uint8_t scan) {
  switch (scan) {
    case scan_page_down:
    case scan_right:
      if (editor.record_index >= editor.record_count - 1) {
        notice_at_end(editor);
        return Then::stay;
      }
      ++editor.record_index;
      return Then::show;
    case scan_page_up:
    case scan_left:
      if (editor.record_index == 0) {
        notice_at_beginning(editor);
        return Then::stay;
      }
      --editor.record_index;
      return Then::show;
    case scan_home:
      editor.record_index = 0;
      return Then::show;
    case scan_end:
      // With no record, the first place is the only one there is.
      editor.record_index = editor.record_count > 0 ? editor.record_count - 1 : 0;
      return Then::show;
    case scan_insert: {
      int before = editor.record_count;
      new_record_sequence(editor);
      if (editor.record_count > before) editor.record_index = editor.record_count - 1;
      return Then::show;
    }
    case scan_f1:
      screen_clear_window(editor.screen());
      show_help(editor, 1);
      if (!editor.ended()) draw_record_labels(editor);
      return Then::show;
    case scan_f3:
      draw_record_labels(editor);
      if (editor.record_count > 0) show_record(editor);
      return Then::stay;
    case scan_f10:
      editor_exit(editor, exit_normal);
      return Then::stay;
    default:
      invalid_key_box(editor);
      return Then::stay;
  }
}

}  // namespace

void browse_records(Editor& editor) {
  editor.record_index = 0;
  draw_record_labels(editor);
  show_stored_record(editor);
  while (std::optional<PcKey> key = read_editor_key(editor)) {
    Then then = Then::stay;
    if (key->extended) {
      then = act_on_extended(editor, key->code);
    } else if (key->code == key_enter && editor.record_count > 0) {
      draw_key_bar(editor, KEYBAR_EDIT);
      edit_record(editor);
      if (!editor.ended()) draw_key_bar(editor, KEYBAR_BROWSE);
      then = Then::show;
    } else {
      // Plain letters are no keys of this screen, whatever their codes; and
      // with no record there is nothing for Enter to edit.
      invalid_key_box(editor);
    }
    if (editor.ended()) return;
    if (then == Then::show) show_stored_record(editor);
  }
}
