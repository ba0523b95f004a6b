// The list from which a caller picks one question: built from the booth file
// on every call, filtered by the caller's marks, shown 17 to a screen.
#pragma once

#include <cstdint>

#include "common/booth_record.h"

/// Entries on one screen of the chooser, picked with "1"-"9" and "A"-"H".
constexpr int ChooserScreenSize = 17;

/// Lets the caller pick a question listed by `mode` (LIST_VOTED,
/// LIST_NOT_VOTED or both). `title` is the banner line under the cleared
/// screen (a door text with colour descriptions). `screen_offset` is read on
/// entry and set to the offset of the screen a pick was made on. Returns the
/// booth record position picked, or -1 when the caller quits or nothing is
/// listed (after the message and the ENTER prompt). `listed` receives the
/// record as the list was built from it: the question the caller picked,
/// which a later step must find again at that position before it acts (a
/// PACK may move the records while the list is on screen).
std::int16_t choose_question(int mode, const char* title, int& screen_offset, BoothRecord& listed);
