#include "door/question_chooser.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/booth_bytes.h"
#include "door/booth_store.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/voter_store.h"
#include "kit/kit.h"

namespace {

// The records of the last scan, as they are on disk, and the positions of
// those listed. Only the records shown are looked into, and only the one
// picked is decoded.
struct List {
  std::vector<std::uint8_t> bytes;
  std::vector<int> shown;  // record positions
  int size() const { return static_cast<int>(shown.size()); }
  const std::uint8_t* record(int k) const {
    return bytes.data() +
           static_cast<std::size_t>(shown[static_cast<std::size_t>(k)]) * BoothRecordSize;
  }
};

// Positions from MaxBoothRecords on are never read: the caller's marks and the
// list have room for that many, and the door never adds more. The caller's
// marks are read afresh under the booth file's lock: the sysop's PACK may
// have moved questions and marks since the last list, and it cannot run
// between the two reads.
BoothStatus build_list(int mode, List& list) {
  auto refresh_marks = [](DosFile& held) {
    door_state.held_booth_file = &held;
    const VoterStatus loaded = load_voter_record(door_state.voter_file_name, door_state.voter,
                                                 door_state.voter_index, door_state.open_policy);
    // Gone from the file (RESET, or RESTORE of an older board): no marks.
    if (loaded == VoterStatus::not_found) {
      std::memset(door_state.voter.voted, 0, sizeof door_state.voter.voted);
    }
    door_state.held_booth_file = nullptr;
  };
  const BoothStatus status =
      scan_booth_bytes(door_state.booth_file_name, list.bytes, door_state.open_policy,
                       MaxBoothRecords, refresh_marks, &door_board());
  if (status != BoothStatus::ok) return status;
  const int records = static_cast<int>(list.bytes.size() / BoothRecordSize);
  for (int position = 0; position < records; ++position) {
    const std::uint8_t* record =
        list.bytes.data() + static_cast<std::size_t>(position) * BoothRecordSize;
    if (booth_bytes_deleted(record)) continue;
    const bool voted = door_state.voter.voted[position] != 0;
    if ((voted && (mode & LIST_VOTED)) || (!voted && (mode & LIST_NOT_VOTED))) {
      list.shown.push_back(position);
    }
  }
  return BoothStatus::ok;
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

void draw_screen(const char* title, const List& list, int offset) {
  const int count = list.size();
  kit_clear_screen();
  kit_printf("`bright red`");
  kit_printf("%s", title);
  kit_printf("`dark blue`");
  send_rule();
  kit_printf("\n\r");
  for (int k = 0; k < ChooserScreenSize && offset + k < count; ++k) {
    kit_printf("`bright blue`%c.`bright white`", selector(k));
    const std::string_view question = booth_bytes_question(list.record(offset + k));
    kit_printf(" ");
    show_caller_text(question);
    kit_printf("\n\r");
  }
  kit_printf("\n\r`bright white`[Screen %d]  Choose a question or", offset / ChooserScreenSize + 1);
  if (offset < count - ChooserScreenSize) {
    kit_printf(" [`bright yellow`N`bright white`]ext screen,");
  }
  if (offset > 0) kit_printf(" [`bright yellow`P`bright white`]revious screen,");
  kit_printf(" [`bright yellow`Q`bright white`]uit.\n\r");
}

}  // namespace

std::int16_t choose_question(int mode, const char* title, int& screen_offset, BoothRecord& listed) {
  // Kept between lists, so that the records' room is not asked of the
  // system again at every list.
  static List list;
  list.shown.clear();
  const BoothStatus built = build_list(mode, list);
  if (built == BoothStatus::pair_unusable) {
    report_booth_failure(built);
    return -1;
  }
  if (built != BoothStatus::ok) {
    // A booth file that is not there is a board without questions yet; any
    // other failure is the sysop's to hear of.
    if (last_data_file_failure().status != DosStatus::not_found) note_failure();
    kit_printf("\n\r`bright red`No questions have been created so far.\n\r");
    press_enter();
    return -1;
  }
  if (list.size() == 0) {
    kit_printf("%s", empty_list_message(mode));
    press_enter();
    return -1;
  }
  const int count = list.size();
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
      listed = decode_booth(list.record(offset + k));
      const int picked = offset + k;
      return static_cast<std::int16_t>(list.shown[static_cast<std::size_t>(picked)]);
    }
  }
}
