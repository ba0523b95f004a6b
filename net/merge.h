// The merge of entries received from the network into the state: pure, no
// files, no keys (the signature check is handed in).
//
// The state only grows towards newer entries, so merging the same entries in
// any order, any number of times, gives the same state: a system's entry is
// replaced only by one with a higher version (a tie keeps the entry with the
// larger signature, which every system decides alike).
#pragma once

#include <functional>

#include "net/poll_state.h"

enum class SignatureCheck { good, bad, unknown_system };

enum class MergeVerdict {
  taken,           // new or newer: now in the state
  duplicate,       // the state already holds this entry
  older,           // the state holds a newer entry of that system
  own_entry,       // an entry of this system itself: only this system writes it
  unknown_system,  // no key for the system that signed it
  bad_signature,   // the signature does not match the entry
  malformed,       // text or closing on an entry that is not the origin's, or
                   // an origin entry without its question
  changed_text,    // the origin's question differs from the one already sent
  reopened,        // an open origin entry after the question was closed
};

/// True for the verdicts that mean the entry was refused as untrustworthy
/// (worth a line in the log), as against merely stale.
bool merge_rejected(MergeVerdict verdict);

const char* merge_verdict_text(MergeVerdict verdict);

struct MergeRules {
  FtnAddress self;
  std::function<SignatureCheck(const PollEntry&)> check_signature;
};

/// Merges one entry into `state`.
MergeVerdict merge_entry(PollState& state, const PollEntry& entry, const MergeRules& rules);

/// True when `newer` keeps what `older` said of the question: the same text,
/// creator, time and flags, and the old answers as the first of the new.
bool text_extends(const QuestionText& older, const QuestionText& newer);
