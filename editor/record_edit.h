// The record edit screen: a highlight bar over twenty edit lines of the
// record screen, Enter to edit a text or flip a flag, F10 to save and F9 to
// leave without writing; and the new-record sequence that fills a template
// and appends it.
#pragma once

#include "editor/editor.h"

constexpr int EditLineCount = 20;  // question, 15 answers, 3 flags, creator

/// Writes edit line `line`'s value at its place in `background` (blue for
/// the highlight bar, black for the normal look), white text, and leaves the
/// cursor at the value's place on a black background.
void paint_line(Editor& editor, std::uint8_t background, int line);

/// Edits a text line with the line input field or flips a flag line.
void edit_line(Editor& editor, int line);

/// The edit loop on the editor's current record; returns after F9 or F10 (or
/// when the editor has ended).
void edit_record(Editor& editor);

/// Writes the current record: appended in new-record mode, otherwise over
/// the record the browse screen read. A failed write is reported in a box.
/// Returns true when the record was written.
bool save_record(Editor& editor);

/// Fills the current record with the new-record template.
void load_template(Editor& editor);

/// The template shown, then the question and the fifteen answers typed in
/// turn.
void input_new_record(Editor& editor);

/// The whole new-record sequence: key bars, input, the edit screen in
/// new-record mode. The caller learns from record_count whether a record
/// was appended. A file that already holds MaxBoothRecords takes no more:
/// a notice says so and nothing is typed.
void new_record_sequence(Editor& editor);
