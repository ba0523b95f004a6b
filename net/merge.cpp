#include "net/merge.h"

#include <algorithm>

bool merge_rejected(MergeVerdict verdict) {
  switch (verdict) {
    case MergeVerdict::taken:
    case MergeVerdict::duplicate:
    case MergeVerdict::older:
    case MergeVerdict::own_entry:
      return false;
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
    case MergeVerdict::own_entry:
      return "own entry";
    case MergeVerdict::unknown_system:
      return "unknown system";
    case MergeVerdict::bad_signature:
      return "bad signature";
    case MergeVerdict::malformed:
      return "malformed entry";
    case MergeVerdict::changed_text:
      return "question text changed";
    case MergeVerdict::reopened:
      return "closed question reopened";
  }
  return "?";
}

bool text_extends(const QuestionText& older, const QuestionText& newer) {
  if (older.question != newer.question || older.creator != newer.creator ||
      older.created != newer.created || older.allow_add != newer.allow_add ||
      older.mandatory != newer.mandatory || newer.answers.size() < older.answers.size()) {
    return false;
  }
  return std::equal(older.answers.begin(), older.answers.end(), newer.answers.begin());
}

MergeVerdict merge_entry(PollState& state, const PollEntry& entry, const MergeRules& rules) {
  if (entry.system == rules.self) return MergeVerdict::own_entry;
  const bool from_origin = entry.system == entry.id.origin;
  if (from_origin != entry.text.has_value() || (!from_origin && entry.closed)) {
    return MergeVerdict::malformed;
  }
  switch (rules.check_signature(entry)) {
    case SignatureCheck::good:
      break;
    case SignatureCheck::bad:
      return MergeVerdict::bad_signature;
    case SignatureCheck::unknown_system:
      return MergeVerdict::unknown_system;
  }
  NetQuestion& question = state.questions[entry.id];
  question.id = entry.id;
  auto held = question.entries.find(entry.system);
  if (held != question.entries.end()) {
    const PollEntry& old = held->second;
    if (old == entry) return MergeVerdict::duplicate;
    if (entry.version < old.version) return MergeVerdict::older;
    if (entry.version == old.version && entry.signature <= old.signature) {
      return MergeVerdict::older;
    }
    if (from_origin) {
      if (!text_extends(*old.text, *entry.text)) return MergeVerdict::changed_text;
      if (old.closed && !entry.closed) return MergeVerdict::reopened;
    }
  }
  question.entries[entry.system] = entry;
  return MergeVerdict::taken;
}
