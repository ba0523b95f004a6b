#include "door/vote_on_question.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/step_seam.h"
#include "common/vote_intent.h"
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

// One more vote on a counter that cannot go past the largest value its two
// bytes hold: a full counter stays full rather than turning negative.
void count_one(std::int16_t& counter) {
  if (counter < INT16_MAX) ++counter;
}

enum class Counted { yes, failed, list_again };

// The caller's marks as the voter file holds them now: a RESET, RESTORE,
// PACK or import since the list may have changed them, or cleared them.
void take_file_marks(const CallerInVoters& voters) {
  if (voters.at >= 0) {
    door_state.voter = voters.fresh;
    door_state.voter_index = static_cast<std::int16_t>(voters.at);
  } else {
    std::memset(door_state.voter.voted, 0, sizeof door_state.voter.voted);
  }
}

// A count whose mark could not be stored was taken back; one that could not
// be taken back either is the sysop's to know of (CHECK finds it too).
void note_mark_failure(int n, bool taken_back) {
  if (!taken_back) {
    kit_sysop_note("The vote on question " + std::to_string(n + 1) +
                   " is counted but its mark could not be stored, nor the count taken back");
  }
}

// Counts the vote on a fresh copy of record n read within the same open, and
// sets the caller's mark before the booth file is let go: the sysop's PACK
// takes the booth file before it moves the marks, so it cannot run between
// the two writes. The vote goes ahead only when record n is still the
// question the caller picked and the caller's mark for it is still clear, as
// read under the same lock: a PACK while the voting screen was up may have
// moved another question, perhaps one the caller voted on, to position n.
// A count is stored only with its mark: a voter file that is gone is made
// again and the caller registered in it; one that cannot be opened stops the
// vote before the count; a mark that cannot be written takes the count back.
Counted count_vote(int n, const Choice& choice, BoothRecord& record) {
  bool answers_full = false;
  bool voted_already = false;
  bool intent_failed = false;
  int intent_file = -1;  // the board's vote record, from the intent to its done mark
  vote_step(1);
  // The voter file is opened once, inside the booth file's hold: its mark
  // is looked at before the count and set after it.
  CallerInVoters voters;
  VoterStatus voters_open = VoterStatus::open_failed;
  BoothRecord before;
  auto change = [&](BoothRecord& fresh) {
    vote_step(2);
    voters_open = open_caller_record(door_state.voter_file_name, door_state.voter,
                                     door_state.voter_index, door_state.open_policy, voters, true);
    if (voters_open != VoterStatus::ok) return false;
    vote_step(3);
    take_file_marks(voters);
    if (door_state.voter.voted[n] != 0) {
      voted_already = true;
      return false;
    }
    before = fresh;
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
    count_one(fresh.votes[k]);
    count_one(fresh.total_votes);
    // Written before either half of the vote and marked done after both, so
    // that a door stopped in between leaves the next program the means to
    // finish it (common/vote_replay.h).
    const std::int64_t voter_at = voters.at >= 0 ? voters.at : voters.count;
    // The board keeps the record open from vote to vote: it is not closed here.
    if (intent_file < 0) {
      intent_file = open_vote_record(door_board().vote_intent, *door_board().kept_vote_intent);
    }
    if (intent_file < 0 ||
        !write_vote_intent(intent_file, make_vote_intent(n, voter_at, door_state.voter.voter_name,
                                                         before, fresh))) {
      note_data_file_failure(door_board().vote_intent, "write to");
      intent_failed = true;
      return false;
    }
    vote_step(4);
    return true;
  };
  VoterStatus marked = VoterStatus::ok;
  auto mark = [&](DosFile& held) {
    vote_step(5);
    door_state.held_booth_file = &held;
    marked = set_caller_mark(voters, n, door_state.voter, door_state.voter_index);
    bool whole = marked == VoterStatus::ok;
    if (!whole) {
      whole = write_record_at(held, n, before);
      if (whole) record = before;
      note_mark_failure(n, whole);
    }
    vote_step(6);
    // A count left without its mark keeps its intent: the next program
    // finishes the vote or takes it back.
    if (whole && !mark_vote_done(intent_file)) {
      note_data_file_failure(door_board().vote_intent, "write to");
      note_failure();
    }
    vote_step(7);
    door_state.held_booth_file = nullptr;
  };
  const BoothStatus status = update_booth_record(door_state.booth_file_name, n, record, change,
                                                 door_state.open_policy, mark, &door_board());
  dos_close(voters.file);  // when the vote did not go ahead
  switch (status) {
    case BoothStatus::ok:
      if (marked != VoterStatus::ok) {
        report_voter_save(marked);
        return Counted::failed;
      }
      // Counted and marked: the vote belongs to this call even when the
      // caller hangs up before the results are drawn.
      ++door_state.call_votes;
      return Counted::yes;
    case BoothStatus::moved:
    case BoothStatus::read_short:  // a PACK shortened the file below it
      return Counted::list_again;
    case BoothStatus::cancelled:
      if (voted_already) return Counted::list_again;
      if (voters_open != VoterStatus::ok) {
        report_voter_save(voters_open);
        return Counted::failed;
      }
      if (intent_failed) {
        report_booth_failure(BoothStatus::write_short);
        return Counted::failed;
      }
      if (answers_full) {
        show_refusal("Sorry, this question already has the maximum number of answers.\n\r");
      }
      return Counted::failed;
    default:
      report_booth_failure(status);
      return Counted::failed;
  }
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
