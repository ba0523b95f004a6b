#include "door/delete_question.h"

#include "door/booth_store.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/network_poll.h"
#include "door/question_chooser.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"

namespace {

const char* const DeleteTitle =
    "                 `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
        CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
    " `bright white`Delete A "
    "Question `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE
        CP437_FULL_BLOCK CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
    "\n\r";

}  // namespace

void delete_question() {
  int screen_offset = 0;
  for (;;) {
    BoothRecord record;
    const std::int16_t n =
        choose_question(LIST_VOTED | LIST_NOT_VOTED, DeleteTitle, screen_offset, record);
    if (n < 0) return;
    if (!originates_here(record)) {
      return show_refusal("Only the system it came from can delete a network question.\n\r");
    }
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
    // other nodes while the confirmation was on screen are kept; a record
    // that is no longer the question confirmed (a PACK moved the records)
    // is left alone and the list comes back.
    auto mark_deleted = [](BoothRecord& fresh) {
      fresh.deleted = 1;
      return true;
    };
    const BoothStatus status = update_booth_record(door_state.booth_file_name, n, record,
                                                   mark_deleted, door_state.open_policy);
    if (status == BoothStatus::moved || status == BoothStatus::read_short) continue;
    if (status != BoothStatus::ok) report_booth_failure(status);
    return;
  }
}
