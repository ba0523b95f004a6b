/*
 * Checks an entry from the network on its own, then joins it into the poll state. merge_entry
 * stops at the first refusal of check_entry, so join_entry sees only entries that passed;
 * join_entry looks at neither form nor signature, and a caller that goes to it directly must have
 * run check_entry before. judge_join takes the same decisions on a const state, so a change to one
 * belongs in both. entry_before decides which of two entries of one system stays; the result is
 * independent of arrival order only while it ranks every two different entries.
 */
#include "net/merge.h"

#include <algorithm>

#include "common/limits.h"
#include "net/entry_codec.h"

namespace {

constexpr std::uint32_t MaxHeldCount = 32767;  // what a booth record's counter holds

// The encoding is the last tie-break of entry_before, so a change to what write_entry puts out can
// change which of two forked entries wins.
std::vector<std::uint8_t> entry_bytes(const PollEntry& e) {
  WireWriter out;
  write_entry(out, e);
  return out.bytes();
}

}  // namespace

bool merge_rejected(MergeVerdict verdict) {
  switch (verdict) {
    case MergeVerdict::taken:
    case MergeVerdict::duplicate:
    case MergeVerdict::older:
      return false;
    // A verdict added to the enum counts as a refusal until it is listed above.
    default:
      return true;
  }
}

const char* merge_verdict_text(MergeVerdict verdict) {
  switch (verdict) {
    case MergeVerdict::taken:
      return "taken";
    case MergeVerdict::duplicate:
      return "duplicate";
    case MergeVerdict::older:
      return "older version";
    case MergeVerdict::unknown_system:
      return "unknown system";
    case MergeVerdict::bad_signature:
      return "bad signature";
    case MergeVerdict::malformed:
      return "malformed entry";
    case MergeVerdict::count_too_large:
      return "count above 32767";
    case MergeVerdict::control_bytes:
      return "control characters in its text";
    case MergeVerdict::over_limit:
      return "past the limit of its system";
  }
  return "?";
}

bool has_control_bytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte such as 0xE9 would be negative, hence below 32, and accented
    // text would be refused.
    const auto b = static_cast<unsigned char>(c);
    return b < 32 || b == 127;
  });
}

bool has_control_bytes(const QuestionText& t) {
  if (has_control_bytes(t.question) || has_control_bytes(t.creator)) return true;
  return std::any_of(t.answers.begin(), t.answers.end(),
                     [](const std::string& a) { return has_control_bytes(a); });
}

bool text_extends(const QuestionText& older, const QuestionText& newer) {
  if (older.question != newer.question || older.creator != newer.creator ||
      older.created != newer.created || older.allow_add != newer.allow_add ||
      older.mandatory != newer.mandatory || newer.answers.size() < older.answers.size()) {
    return false;
  }
  // The size test above keeps this from reading past the end of the newer answers. {Yes, No}
  // followed by {Yes, No, Maybe} passes; a changed order does not.
  return std::equal(older.answers.begin(), older.answers.end(), newer.answers.begin());
}

bool entry_before(const PollEntry& a, const PollEntry& b) {
  if (a.version != b.version) return a.version < b.version;
  // At equal versions the closing is the greater: true when only `b` is closed, false when only
  // `a` is.
  if (a.closed != b.closed) return b.closed;
  return entry_bytes(a) < entry_bytes(b);
}

// Form and ranges come before the signature, so a malformed entry is reported as malformed even
// when its signature is bad too.
MergeVerdict check_entry(const PollEntry& entry, const MergeRules& rules) {
  const bool from_origin = entry.system == entry.id.origin;
  if (entry.closed) {
    if (!from_origin || entry.text || !entry.counts.empty() || entry.total != 0) {
      return MergeVerdict::malformed;
    }
  } else if (from_origin != entry.text.has_value()) {
    // An open entry has a text exactly when it is the origin's; a missing text there and a text
    // elsewhere both end here.
    return MergeVerdict::malformed;
  }
  if (entry.placed && (from_origin || entry.closed)) return MergeVerdict::malformed;
  // The range runs from the entry's own serial up to `through` within one incarnation: for serial
  // 5, 5 passes and 4 does not.
  if (entry.through && (!entry.closed || *entry.through < entry.id.serial ||
                        serial_incarnation(*entry.through) != serial_incarnation(entry.id.serial)))
    return MergeVerdict::malformed;
  // 32767 passes, 32768 does not. The total is held to the same bound but not compared with the
  // sum of the counts.
  if (entry.total > MaxHeldCount || std::any_of(entry.counts.begin(), entry.counts.end(),
                                                [](std::uint32_t c) { return c > MaxHeldCount; })) {
    return MergeVerdict::count_too_large;
  }
  if (entry.text && has_control_bytes(*entry.text)) return MergeVerdict::control_bytes;
  switch (rules.check_signature(entry)) {
    case SignatureCheck::good:
      break;
    case SignatureCheck::bad:
      return MergeVerdict::bad_signature;
    case SignatureCheck::unknown_system:
      return MergeVerdict::unknown_system;
  }
  // Asked after the signature, so a forged entry of a retired question is still reported as
  // forged. Calling an empty std::function would throw, hence the test.
  if (rules.retired && rules.retired(entry.id)) return MergeVerdict::older;
  return MergeVerdict::taken;
}

MergeVerdict judge_join(const PollState& state, const PollEntry& entry) {
  auto q = state.questions.find(entry.id);
  if (q == state.questions.end()) return MergeVerdict::taken;
  const NetQuestion& question = q->second;
  // The first closing wins without a look at versions: an open entry of version 9 gives way to a
  // closing of version 7.
  if (entry.closed && !question.closed()) return MergeVerdict::taken;
  if (question.closed() && !entry.closed) return MergeVerdict::older;
  auto held = question.entries.find(entry.system);
  if (held == question.entries.end()) return MergeVerdict::taken;
  if (held->second == entry) return MergeVerdict::duplicate;
  return entry_before(held->second, entry) ? MergeVerdict::taken : MergeVerdict::older;
}

MergeVerdict join_entry(PollState& state, const PollEntry& entry) {
  // Creates the question at its first entry, which need not be the origin's, so a question can be
  // held before its text is known.
  NetQuestion& question = state.questions[entry.id];
  question.id = entry.id;
  if (entry.closed && !question.closed()) {
    // The open entries of all systems go, not just the origin's, so that the closing stands alone
    // however many counts came before it.
    question.entries.clear();
    question.changed.clear();
    question.came_from.clear();
    question.entries[entry.system] = entry;
    return MergeVerdict::taken;
  }
  if (question.closed() && !entry.closed) return MergeVerdict::older;
  auto held = question.entries.find(entry.system);
  if (held == question.entries.end()) {
    question.entries[entry.system] = entry;
    return MergeVerdict::taken;
  }
  if (held->second == entry) return MergeVerdict::duplicate;
  if (!entry_before(held->second, entry)) return MergeVerdict::older;
  // Only the entry is replaced; `changed` and `came_from` are not updated here, so a caller that
  // relies on them has to note the change itself.
  held->second = entry;
  return MergeVerdict::taken;
}

MergeVerdict merge_entry(PollState& state, const PollEntry& entry, const MergeRules& rules) {
  const MergeVerdict checked = check_entry(entry, rules);
  if (checked != MergeVerdict::taken) return checked;
  return join_entry(state, entry);
}
