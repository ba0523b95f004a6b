#include "door/vote_on_question.h"

#include <cstdlib>
#include <cstring>

#include "door/booth_store.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/network_poll.h"
#include "door/question_chooser.h"
#include "door/results_display.h"
#include "door/voting_screen.h"
#include "kit/kit.h"

namespace {

const char* const VoteTitle =
    "                   `bright yellow` \333\262\261\260\333\262\261\260 `bright white`Vote On A "
    "Question `bright yellow`\260\261\262\333\260\261\262\333\n\r";

bool is_letter(const char* text, char upper) {
  return (text[0] == upper || text[0] == upper - 'A' + 'a') && text[1] == '\0';
}

// What the caller chose on the voting screen.
struct Choice {
  enum { quit, answer, own_answer } kind;
  int answer_slot = 0;
  char own[31] = "";
};

// Shows the voting screen until the caller gives a valid choice.
Choice take_choice(const BoothRecord& record) {
  const bool offer_add =
      flag_set(record.allow_add) && record.answer_count < MaxAnswers && originates_here(record);
  const bool mandatory = flag_set(record.mandatory);
  for (;;) {
    draw_voting_screen(record);
    kit_printf("\n\r`bright white`     Enter answer number, ");
    if (offer_add) kit_printf("[`bright yellow`A`bright white`] to add your own response ");
    if (!mandatory) kit_printf("[`bright yellow`Q`bright white`] to quit");
    kit_printf(" : `bright white`");
    char typed[3] = "";
    kit_input_string(typed, 2, 32, 255);
    kit_printf("\n\r");

    Choice choice{};
    if (is_letter(typed, 'Q') && !mandatory) {
      choice.kind = Choice::quit;
      return choice;
    }
    if (is_letter(typed, 'A') && offer_add) {
      kit_printf("`bright blue`Please enter your new answer:\n\r`bright white`");
      kit_printf("`dark blue`[------------------------------]\n\r `bright white`");
      kit_input_string(choice.own, 30, 32, 255);
      if (choice.own[0] != '\0') {
        choice.kind = Choice::own_answer;
        return choice;
      }
    }
    // The standard conversion: leading blanks and a sign, no number is 0.
    const int k = std::atoi(typed) - 1;
    if (k >= 0 && k < record.answer_count) {
      choice.kind = Choice::answer;
      choice.answer_slot = k;
      return choice;
    }
    show_refusal("That is not a valid response.\n\r");
  }
}

// Counts the vote on a fresh copy of record n read within the same open, and
// sets the caller's mark before the booth file is let go: the sysop's PACK
// takes the booth file before it moves the marks, so it cannot run between
// the two writes. Returns false after reporting a failure.
bool count_vote(int n, const Choice& choice, BoothRecord& record) {
  bool answers_full = false;
  auto change = [&](BoothRecord& fresh) {
    int k = choice.answer_slot;
    if (choice.kind == Choice::own_answer) {
      if (fresh.answer_count >= MaxAnswers) {
        answers_full = true;
        return false;
      }
      k = fresh.answer_count++;
      set_field_text(fresh.answers[k], choice.own);
      fresh.votes[k] = 0;
    }
    ++fresh.votes[k];
    ++fresh.total_votes;
    return true;
  };
  VoterStatus marked = VoterStatus::ok;
  auto mark = [&](DosFile& held) {
    door_state.held_booth_file = &held;
    marked = save_voter(n);
    door_state.held_booth_file = nullptr;
  };
  switch (update_booth_record(door_state.booth_file_name, n, record, change, door_state.open_policy,
                              mark)) {
    case BoothStatus::ok:
      return report_voter_save(marked) != 0;
    case BoothStatus::open_failed:
      show_refusal("Unable to access the question file.\n\r");
      return false;
    case BoothStatus::read_short:
    case BoothStatus::moved:
      show_refusal("Unable to read from question file.\n\r");
      return false;
    case BoothStatus::cancelled:
      if (answers_full) {
        show_refusal("Sorry, this question already has the maximum number of answers.\n\r");
      }
      return false;
    default:
      show_refusal("Unable to write question to file.\n\r");
      return false;
  }
}

}  // namespace

void vote_on_question() {
  int screen_offset = 0;
  for (;;) {
    const std::int16_t n = choose_question(LIST_NOT_VOTED, VoteTitle, screen_offset);
    if (n < 0) return;
    BoothRecord record;
    if (!read_booth(n, record)) return;
    const Choice choice = take_choice(record);
    if (choice.kind == Choice::quit) return;
    if (!count_vote(n, choice, record)) return;
    show_results(record);
    ++door_state.call_votes;
  }
}
