#include "door/vote_on_question.h"

#include <cstdlib>
#include <string>

#include "common/vote_commit.h"
#include "door/booth_store.h"
#include "door/door_files.h"
#include "door/door_screen.h"
#include "door/door_state.h"
#include "door/network_poll.h"
#include "door/question_chooser.h"
#include "door/results_display.h"
#include "door/voting_screen.h"
#include "kit/kit.h"
#include "platform/cp437_glyphs.h"

namespace {

const char* const VoteTitle =
    "                   `bright yellow` " CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE
        CP437_LIGHT_SHADE CP437_FULL_BLOCK CP437_DARK_SHADE CP437_MEDIUM_SHADE CP437_LIGHT_SHADE
    " `bright white`Vote On A "
    "Question `bright yellow`" CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE
        CP437_FULL_BLOCK CP437_LIGHT_SHADE CP437_MEDIUM_SHADE CP437_DARK_SHADE CP437_FULL_BLOCK
    "\n\r";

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

enum class Counted { yes, failed, list_again };

// The caller's messages for what the vote came to (common/vote_commit.h),
// and the sysop's notes for what failed.
Counted tell_outcome(int n, const VoteCommitted& committed) {
  if (!committed.failure.name.empty()) {
    note_data_file_failure({committed.failure.name, committed.failure.operation,
                            committed.failure.status, committed.failure.error});
  }
  switch (committed.outcome) {
    case VoteOutcome::counted:
      // A vote whose intent could not be marked done is whole: the next
      // program to open the pair finds it so, and only marks it done.
      if (committed.intent_pending) note_failure();
      // Counted and marked: the vote belongs to this call even when the
      // caller hangs up before the results are drawn.
      ++door_state.call_votes;
      return Counted::yes;
    case VoteOutcome::question_moved:
    case VoteOutcome::voted_already:
      return Counted::list_again;
    case VoteOutcome::answers_full:
      show_refusal("Sorry, this question already has the maximum number of answers.\n\r");
      return Counted::failed;
    case VoteOutcome::pair_unusable:
      report_booth_failure(BoothStatus::pair_unusable);
      return Counted::failed;
    case VoteOutcome::booths_not_opened:
      report_booth_failure(BoothStatus::open_failed);
      return Counted::failed;
    case VoteOutcome::booths_not_written:
      report_booth_failure(BoothStatus::write_short);
      return Counted::failed;
    case VoteOutcome::voters_not_opened:
      report_voter_save(VoterStatus::open_failed);
      return Counted::failed;
    case VoteOutcome::voters_full:
      report_voter_save(VoterStatus::full);
      return Counted::failed;
    case VoteOutcome::mark_not_written:
      // A count whose mark could not be stored was taken back; one that
      // could not be taken back either is the sysop's to know of (the next
      // program finishes it from its intent).
      if (!committed.taken_back) {
        kit_sysop_note("The vote on question " + std::to_string(n + 1) +
                       " is counted but its mark could not be stored, nor the count taken back");
      }
      report_voter_save(VoterStatus::write_short);
      return Counted::failed;
  }
  return Counted::failed;
}

Counted count_vote(int n, const Choice& choice, BoothRecord& record) {
  VoteChoice chosen;
  chosen.answer_slot = choice.answer_slot;
  if (choice.kind == Choice::own_answer) chosen.own_answer = choice.own;
  DoorPair& pair = door_board();
  // The wait's service step may end the call while the booth file is held:
  // the before-exit step closes it then.
  const VoteBoard board{pair.files, &pair.vote_record, door_state.open_policy,
                        &door_state.held_booth_file};
  const VoteCommitted committed =
      commit_vote(board, n, chosen, record, door_state.voter, door_state.voter_index);
  const BoothOpened opened{DosStatus::ok, committed.refusal, committed.settled};
  booth_open_status(opened, pair.files.booth);
  return tell_outcome(n, committed);
}

}  // namespace

void vote_on_question() {
  int screen_offset = 0;
  for (;;) {
    BoothRecord record;
    const std::int16_t n = choose_question(LIST_NOT_VOTED, VoteTitle, screen_offset, record);
    if (n < 0) return;
    const Choice choice = take_choice(record);
    if (choice.kind == Choice::quit) return;
    const Counted counted = count_vote(n, choice, record);
    if (counted == Counted::list_again) continue;
    if (counted == Counted::failed) return;
    show_results(record);
  }
}
