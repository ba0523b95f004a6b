#include "door/delete_question.h"

#include "door/booth_store.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/question_chooser.h"
#include "kit/kit.h"

namespace {

const char* const DeleteTitle =
    "                 `bright yellow` \333\262\261\260\333\262\261\260 `bright white`Delete A "
    "Question `bright yellow`\260\261\262\333\260\261\262\333\n\r";

}  // namespace

void delete_question() {
  int screen_offset = 0;
  const std::int16_t n = choose_question(LIST_VOTED | LIST_NOT_VOTED, DeleteTitle, screen_offset);
  if (n < 0) return;
  BoothRecord record;
  if (!read_booth(n, record)) return;
  kit_printf(
      "\n\r`bright blue`Are you sure you want to delete the question:\n\r   `bright yellow`");
  show_caller_text(record.question);
  kit_printf("\n\r");
  kit_printf(
      "`bright blue`[`bright yellow`Y`bright blue`]es or [`bright yellow`N`bright "
      "blue`]o?\n\r`bright "
      "white`");
  if (kit_get_answer("YN") != 'Y') return;

  // Read again within the same open as the write, so that votes counted by
  // other nodes while the confirmation was on screen are kept.
  auto mark_deleted = [](BoothRecord& fresh) {
    fresh.deleted = 1;
    return true;
  };
  switch (update_booth_record(door_state.booth_file_name, n, record, mark_deleted,
                              door_state.open_policy)) {
    case BoothStatus::ok:
      return;
    case BoothStatus::open_failed:
      show_refusal("Unable to access the question file.\n\r");
      return;
    case BoothStatus::read_short:
    case BoothStatus::moved:
      show_refusal("Unable to read from question file.\n\r");
      return;
    default:
      show_refusal("Unable to write question to file.\n\r");
      return;
  }
}
