// The merge of entries received from the network into the state: pure, no
// files, no keys (the signature check is handed in).
//
// The merged state is a function of the set of good entries received, so
// that systems that received the same entries hold the same state whatever
// the order, repetition or grouping of the files that brought them:
// - an entry is judged on its own (signature, form, ranges), never against
//   what is held;
// - of one system's entries of one question the greatest is kept: the
//   higher version, and between two entries of one version (a system whose
//   history forked, as after a restore) the greater in the bytes of their
//   encoding, which every system orders alike;
// - a closing is final: once the origin's closing is held the question holds
//   it alone (the greatest of its closings), and nothing open of that
//   question is taken again. So an origin that reopens its question after a
//   restore of an old side file cannot split the network.
// This is a join (commutative, associative, idempotent); see merge_join_test.
#pragma once

#include <functional>

#include "net/poll_state.h"

enum class SignatureCheck { good, bad, unknown_system };

enum class MergeVerdict {
  taken,            // new or greater: now in the state
  duplicate,        // the state already holds this entry
  older,            // the state holds a greater entry, or the question is closed
  unknown_system,   // no key for the system that signed it
  bad_signature,    // the signature does not match the entry (in this base)
  malformed,        // a text or closing on an entry that is not the origin's, an
                    // open origin entry without its question, counts on a closing
  count_too_large,  // a count above what a booth record holds
  control_bytes,    // a text with control characters
  over_limit,       // (import) past a limit of its origin or system
};

/// True for the verdicts that mean the entry was refused as untrustworthy
/// (worth a line in the log), as against merely stale.
bool merge_rejected(MergeVerdict verdict);

const char* merge_verdict_text(MergeVerdict verdict);

struct MergeRules {
  std::function<SignatureCheck(const PollEntry&)> check_signature;
  /// Questions pruned here long after their closing: nothing of them is
  /// taken again. May be empty.
  std::function<bool(const QuestionId&)> retired;
};

/// The entry judged on its own: taken (it may join), or why not.
MergeVerdict check_entry(const PollEntry& entry, const MergeRules& rules);

/// What join_entry would say, without joining: the signature of an entry
/// that changes nothing need not be checked.
MergeVerdict judge_join(const PollState& state, const PollEntry& entry);

/// Joins a checked entry into `state`: taken, duplicate or older.
MergeVerdict join_entry(PollState& state, const PollEntry& entry);

/// check_entry, then join_entry.
MergeVerdict merge_entry(PollState& state, const PollEntry& entry, const MergeRules& rules);

/// The order of one system's entries of one question: true when `a` comes
/// before (is superseded by) `b`.
bool entry_before(const PollEntry& a, const PollEntry& b);

/// True when `newer` keeps what `older` said of the question: the same text,
/// creator, time and flags, and the old answers as the first of the new.
bool text_extends(const QuestionText& older, const QuestionText& newer);

/// True when `text` holds a control character (below 32, or 127).
bool has_control_bytes(const std::string& text);

/// True when the question, an answer or the creator holds one.
bool has_control_bytes(const QuestionText& text);
