/*
 * Leads the caller through typing a new question, its answers and its flags, then hands the
 * finished record to the booth store to append. The record is built up in memory, and the booth
 * file is not touched until the caller has confirmed, so every earlier return leaves it unchanged.
 * The status of the append decides between a log line and a message to the caller.
 */
#include "door/add_question.h"

#include <cstdio>

#include "door/booth_store.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"
#include "platform/dos_env.h"

namespace {

// These limits set the input length, the buffer size (one more for the NUL) and the length of the
// dashed ruler, so the three stay in step.
constexpr int MaxTypedQuestion = 60;
constexpr int MaxTypedAnswer = 30;

// Asks a Y/N question; the caller's "Yes"/"No" is echoed.
bool ask_yes_no(const char* question) {
  // Passed through "%s" so that a percent sign in the question would not be taken as a format.
  kit_printf("%s", question);
  const bool yes = kit_get_answer("YN") == 'Y';
  kit_printf("%s", yes ? "Yes\n\r\n\r" : "No\n\r\n\r");
  return yes;
}

}  // namespace

void add_question() {
  BoothRecord record;
  kit_clear_screen();
  kit_printf(
      "                   `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
          CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
      " `bright white`Add A "
      "Question `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE
          CP437_FULL_BLOCK CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
      "\n\r");
  kit_printf("`dark blue`");
  send_rule();
  kit_printf("\n\r\n\r");

  kit_printf("`bright blue`Enter Your Question (blank line cancels)\n\r");
  kit_printf("`bright cyan`[");
  kit_repeat_char('-', MaxTypedQuestion);
  kit_printf("]\n\r `bright white`");
  char question[MaxTypedQuestion + 1] = "";
  kit_input_string(question, MaxTypedQuestion, 32, 255);
  if (question[0] == '\0') return;
  set_field_text(record.question, question);

  kit_printf("\n\r`bright blue`Enter Possible Answers (blank line when done)\n\r");
  // The three spaces and the bracket take four columns, as does "%2d: " below, so typed answers
  // start under the first dash.
  kit_printf("`bright yellow`   [");
  kit_repeat_char('-', MaxTypedAnswer);
  kit_printf("]\n\r`bright white`");
  int count = 0;
  while (count < MaxAnswers) {
    kit_printf("`bright blue`%2d: `bright white`", count + 1);
    char answer[MaxTypedAnswer + 1] = "";
    kit_input_string(answer, MaxTypedAnswer, 32, 255);
    if (answer[0] == '\0') break;
    set_field_text(record.answers[count], answer);
    ++count;
  }
  // A question without answers is dropped without a message, just like a blank question.
  if (count == 0) return;
  record.answer_count = static_cast<std::int16_t>(count);

  record.allow_add = ask_yes_no(
                         "\n\r`bright blue`Should voters be able to add their own options? "
                         "(Y/N) `bright white`")
                         ? 1
                         : 0;
  // For other callers the question is not asked, and `mandatory` keeps the value the new record
  // started with.
  if (door_state.privileged) {
    record.mandatory = ask_yes_no(
                           "\n\r`bright blue`Is the voters required to vote on this question? "
                           "(Y/N) `bright white`")
                           ? 1
                           : 0;
  }
  kit_printf("`bright blue`Do you wish to save this new question? (Y/N) `bright white`");
  if (kit_get_answer("YN") != 'Y') return;

  record.total_votes = 0;
  // Creator and creation time, together with the question text, are what same_question compares
  // later to recognise this record after the file was packed.
  set_field_text(record.creator, door_control.caller_name);
  record.created = static_cast<std::uint32_t>(dos_time_now());
  record.deleted = 0;

  // append_booth_record fills this in; nothing here needs it afterwards.
  int position = 0;
  switch (
      append_booth_record(door_state.booth_file_name, record, position, door_state.open_policy)) {
    case BoothStatus::ok: {
      // The prefix is 23 characters and the question at most 60, so 84 bytes with the NUL fit in
      // the 96.
      char line[96];
      std::snprintf(line, sizeof line, "User adding questions: %s", question);
      kit_log_write(line);
      return;
    }
    case BoothStatus::open_failed:
      show_refusal("Unable to access the question file.\n\r");
      return;
    case BoothStatus::full:
      kit_printf(
          "`bright red`Cannot add another question, Tallybox is limisted to %d questions.\n\r",
          MaxBoothRecords);
      press_enter();
      return;
    // Takes what is left of the statuses an append can return: write_short and pair_unusable.
    default:
      show_refusal("Unable to write to question file.\n\r");
      return;
  }
}
