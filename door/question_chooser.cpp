#include "door/question_chooser.h"

#include <cctype>
#include <string>
#include <vector>

#include "door/booth_store.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/voter_store.h"
#include "kit/kit.h"

namespace {

struct ListEntry {
  std::string question;
  std::int16_t position;
};

// Positions from MaxBoothRecords on are never read: the caller's marks and the
// list have room for that many, and the door never adds more. The caller's
// marks are read afresh under the booth file's lock: the sysop's PACK may
// have moved questions and marks since the last list, and it cannot run
// between the two reads.
bool build_list(int mode, std::vector<ListEntry>& list) {
  std::vector<ScannedBooth> records;
  auto refresh_marks = [](DosFile& held) {
    door_state.held_booth_file = &held;
    load_voter_record(door_state.voter_file_name, door_state.voter, door_state.voter_index,
                      door_state.open_policy);
    door_state.held_booth_file = nullptr;
  };
  if (scan_booths(door_state.booth_file_name, records, door_state.open_policy, MaxBoothRecords,
                  refresh_marks) != BoothStatus::ok) {
    return false;
  }
  for (const ScannedBooth& scanned : records) {
    if (flag_set(scanned.record.deleted)) continue;
    const bool voted = door_state.voter.voted[scanned.position] != 0;
    if ((voted && (mode & LIST_VOTED)) || (!voted && (mode & LIST_NOT_VOTED))) {
      list.push_back({std::string(field_text(scanned.record.question)),
                      static_cast<std::int16_t>(scanned.position)});
    }
  }
  return true;
}

const char* empty_list_message(int mode) {
  if ((mode & LIST_VOTED) && (mode & LIST_NOT_VOTED)) return "\n\rThere are no questions.\n\r";
  if (mode & LIST_VOTED) return "\n\rThere are no questions that you have voted on.\n\r";
  return "\n\r`bright red`You have voted on all the questions.\n\r";
}

char selector(int k) {
  return static_cast<char>(k < 9 ? '1' + k : 'A' + (k - 9));
}

// The selector's number 0..16, or -1 for any other key.
int selector_number(char key) {
  if (key >= '1' && key <= '9') return key - '1';
  if (key >= 'A' && key <= 'H') return key - 'A' + 9;
  return -1;
}

void draw_screen(const char* title, const std::vector<ListEntry>& list, int offset) {
  const int count = static_cast<int>(list.size());
  kit_clear_screen();
  kit_printf("`bright red`");
  kit_printf("%s", title);
  kit_printf("`dark blue`");
  send_rule();
  kit_printf("\n\r");
  for (int k = 0; k < ChooserScreenSize && offset + k < count; ++k) {
    kit_printf("`bright blue`%c.`bright white`", selector(k));
    kit_display_string((" " + list[offset + k].question + "\n\r").c_str());
  }
  kit_printf("\n\r`bright white`[Screen %d]  Choose a question or", offset / ChooserScreenSize + 1);
  if (offset < count - ChooserScreenSize) {
    kit_printf(" [`bright yellow`N`bright white`]ext screen,");
  }
  if (offset > 0) kit_printf(" [`bright yellow`P`bright white`]revious screen,");
  kit_printf(" [`bright yellow`Q`bright white`]uit.\n\r");
}

}  // namespace

std::int16_t choose_question(int mode, const char* title, int& screen_offset) {
  std::vector<ListEntry> list;
  if (!build_list(mode, list)) {
    kit_printf("\n\r`bright red`No questions have been created so far.\n\r");
    press_enter();
    return -1;
  }
  if (list.empty()) {
    kit_printf("%s", empty_list_message(mode));
    press_enter();
    return -1;
  }
  const int count = static_cast<int>(list.size());
  int offset = screen_offset;
  // The list may have shrunk since the caller last used it.
  while (offset >= count) offset -= ChooserScreenSize;
  if (offset < 0) offset = 0;
  draw_screen(title, list, offset);
  for (;;) {
    const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(kit_get_key(true))));
    if (key == 'Q') return -1;
    if (key == 'P' && offset > 0) {
      offset -= ChooserScreenSize;
      draw_screen(title, list, offset);
    } else if (key == 'N' && offset < count - ChooserScreenSize) {
      offset += ChooserScreenSize;
      draw_screen(title, list, offset);
    } else if (const int k = selector_number(key); k >= 0 && offset + k < count) {
      screen_offset = offset;
      return list[offset + k].position;
    }
  }
}
