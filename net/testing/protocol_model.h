// The protocol of network polls as a small pure state machine: three systems
// in a star (hub 0, leaves 1 and 2), each with its booth file (records told by
// their keys, votes per answer), its side file (the real SideState: merged
// entries, map of records, link marks), the files on their way, and the
// moves of the world: callers vote, add and delete questions, exports and
// imports, files lost, repeated and late, PACK, backups and RESTORE, a
// reinstall, a lost side file, a data directory put back, and a dishonest
// member that signs what it likes with its own key.
//
// The model uses the programs' own pure functions wherever they decide:
// the merge (judge_join, check_entry, join_entry), the marks of each link
// (link_marks.h) and the floors of serials (raise_floors). What the booth
// file does with the merged state (placing, claiming, closing, what to
// sign) is written here as the import and export do it, small.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/entry_codec.h"
#include "net/link_marks.h"
#include "net/merge.h"
#include "net/poll_upkeep.h"
#include "net/side_file.h"

namespace model {

constexpr int Systems = 3;
constexpr int Hub = 0;
constexpr int Answers = 2;
constexpr char Network[] = "model";
constexpr char Base[] = "VOTE";

inline FtnAddress address(int i) {
  FtnAddress a;
  a.zone = 2;
  a.net = 1;
  a.node = static_cast<std::uint16_t>(i + 1);
  a.domain = "m";
  return a;
}

inline int node_of(const FtnAddress& a) {
  return a.node - 1;
}

inline bool linked(int a, int b) {
  return a != b && (a == Hub || b == Hub);
}

// A signature only the system's own key makes: the system and a digest of
// the signed bytes mixed with its secret.
inline std::uint64_t digest(const std::vector<std::uint8_t>& bytes, int signer) {
  std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(signer * 7919 + 17);
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

inline void sign(PollEntry& e, int signer) {
  const std::uint64_t h = digest(signed_bytes(Network, Base, e), signer);
  e.signature = {};
  e.signature[0] = static_cast<std::uint8_t>(signer);
  for (int k = 0; k < 8; ++k) e.signature[1 + k] = static_cast<std::uint8_t>(h >> (8 * k));
}

inline SignatureCheck check(const PollEntry& e) {
  PollEntry again = e;
  sign(again, node_of(e.system));
  return again.signature == e.signature ? SignatureCheck::good : SignatureCheck::bad;
}

struct File {
  int sender = 0, receiver = 0;
  int signer = 0;  // whose key signed the header (an honest sender: itself)
  ExchangeHeader header;
  std::vector<PollEntry> entries;
  bool repeated = false;  // delivered once and kept, to be delivered again

  bool operator==(const File&) const = default;
};

struct Record {
  LocalKey key;
  std::array<std::int16_t, Answers> votes{};
  bool deleted = false;

  bool operator==(const Record&) const = default;
};

struct System {
  SideState side;
  std::vector<Record> booth;
  std::uint32_t created = 0;  // questions its callers added, for the key's time

  bool operator==(const System&) const = default;
};

inline LocalKey key_of_text(const QuestionText& t) {
  return {t.question, t.creator, t.created};
}

inline int record_at(const System& s, const LocalKey& key) {
  for (std::size_t n = 0; n < s.booth.size(); ++n) {
    if (s.booth[n].key == key) return static_cast<int>(n);
  }
  return -1;
}

inline int record_of(const System& s, const QuestionId& id) {
  auto p = s.side.places.find(id);
  if (p == s.side.places.end() || !in_booth(p->second.place)) return -1;
  return record_at(s, p->second.key);
}

// ---- import --------------------------------------------------------------

// Brings a record up to this system's own entry come back newer from the
// network, as the import does (bring_up_counts).
inline void bring_up(SideState& side, Record& r, const PollEntry& after) {
  bring_up_counts(side, r.key, r.votes.data(), Answers, after);
}

/// What the first hold of a side file does (net_base.cpp).
inline void hold(System& s) {
  if (!s.side.fresh || s.side.baseline) return;
  std::vector<std::pair<LocalKey, std::vector<std::uint32_t>>> records;
  for (const Record& r : s.booth) {
    if (r.deleted) continue;
    std::vector<std::uint32_t> counts;
    for (int k = 0; k < Answers; ++k) counts.push_back(static_cast<std::uint32_t>(r.votes[k]));
    records.emplace_back(r.key, counts);
  }
  take_baseline(s.side, records);
}

inline void apply_to_booth(System& s, int self,
                           const std::map<QuestionId, std::optional<PollEntry>>& own_before) {
  const FtnAddress me = address(self);
  std::set<LocalKey> claimed;
  for (const auto& [id, local] : s.side.places) {
    if (in_booth(local.place)) claimed.insert(local.key);
  }
  for (const bool own : {true, false}) {
    for (const auto& [id, question] : s.side.poll.questions) {
      if ((id.origin == me) != own) continue;
      if (!question.closed() && !question.origin_entry() && !s.side.places.count(id)) continue;
      LocalQuestion& local = s.side.places[id];
      const int n = record_of(s, id);
      if (question.closed()) {
        if (n >= 0) s.booth[static_cast<std::size_t>(n)].deleted = true;
        if (id.origin != me || n < 0) local.place = LocalPlace::dismissed;
        continue;
      }
      const PollEntry* origin = question.origin_entry();
      if (!origin) continue;
      if (in_booth(local.place)) {
        if (n < 0) {
          if (id.origin != me) local.place = LocalPlace::dismissed;
          continue;
        }
        Record& r = s.booth[static_cast<std::size_t>(n)];
        auto before = own_before.find(id);
        auto now = question.entries.find(me);
        if (before != own_before.end() && !r.deleted && now != question.entries.end()) {
          const PollEntry* was = before->second ? &*before->second : nullptr;
          if (!was || *was != now->second) bring_up(s.side, r, now->second);
        }
        continue;
      }
      if (local.place == LocalPlace::dismissed) continue;
      const LocalKey wanted = key_of_text(*origin->text);
      // Another's question takes the record this system's own signed entry
      // names, never one by its text.
      if (auto mine = question.entries.find(me);
          id.origin != me && mine != question.entries.end() && mine->second.placed) {
        const LocalKey proven{wanted.question, wanted.creator, *mine->second.placed};
        const int p = record_at(s, proven);
        if (p >= 0 && !claimed.count(proven)) {
          local = {LocalPlace::placed, proven};
          claimed.insert(proven);
          s.side.unproven.erase(proven);
          Record& r = s.booth[static_cast<std::size_t>(p)];
          if (!r.deleted) bring_up(s.side, r, mine->second);
          continue;
        }
      }
      const int m = record_at(s, wanted);
      if (m >= 0 && !claimed.count(wanted)) {
        if (id.origin == me) {  // proven by its own signature
          local = {LocalPlace::placed, wanted};
          claimed.insert(wanted);
          s.side.unproven.erase(wanted);
          Record& r = s.booth[static_cast<std::size_t>(m)];
          if (auto mine = question.entries.find(me); mine != question.entries.end() && !r.deleted)
            bring_up(s.side, r, mine->second);
        } else {
          s.side.unproven.insert(wanted);
          local.place = LocalPlace::waiting;
        }
        continue;
      }
      Record r;
      r.key = wanted;
      while (record_at(s, r.key) >= 0 || claimed.count(r.key)) ++r.key.created;
      if (auto mine = question.entries.find(me); mine != question.entries.end()) {
        for (int k = 0; k < Answers && k < static_cast<int>(mine->second.counts.size()); ++k)
          r.votes[k] = static_cast<std::int16_t>(mine->second.counts[static_cast<std::size_t>(k)]);
      }
      local = {LocalPlace::placed, r.key};
      claimed.insert(r.key);
      s.booth.push_back(r);
    }
  }
}

/// One file read by its receiver. Returns false when the file is refused
/// whole (not from a link, not for it, not signed by the link).
inline bool import_file(System& s, int self, const File& f) {
  if (f.receiver != self || !linked(f.sender, self) || f.signer != f.sender) return false;
  hold(s);
  const FtnAddress me = address(self);
  std::map<QuestionId, std::optional<PollEntry>> own_before;
  for (const auto& [id, local] : s.side.places) {
    if (!in_booth(local.place)) continue;
    std::optional<PollEntry>& own = own_before[id];
    auto q = s.side.poll.questions.find(id);
    if (q == s.side.poll.questions.end()) continue;
    if (auto e = q->second.entries.find(me); e != q->second.entries.end()) own = e->second;
  }
  note_incoming(s.side.links[address(f.sender)], f.header, !f.entries.empty(), s.side.changes);
  MergeRules rules;
  rules.check_signature = check;
  for (const PollEntry& e : f.entries) {
    MergeVerdict v = judge_join(s.side.poll, e);
    if (v == MergeVerdict::taken) v = check_entry(e, rules);
    if (v != MergeVerdict::taken) continue;
    if (join_entry(s.side.poll, e) != MergeVerdict::taken) continue;
    NetQuestion& q = s.side.poll.questions[e.id];
    q.changed[e.system] = ++s.side.changes;
    q.came_from[e.system] = address(f.sender);
  }
  raise_floors(s.side);
  apply_to_booth(s, self, own_before);
  if (whole_past(f.header, !f.entries.empty())) {
    s.side.links[address(f.sender)].whole = true;
    if (s.side.fresh) end_fresh(s.side);
  }
  std::vector<FtnAddress> links;
  for (int l = 0; l < Systems; ++l) {
    if (linked(self, l)) links.push_back(address(l));
  }
  settle_baseline(s.side, links);
  return true;
}

// ---- export --------------------------------------------------------------

inline std::optional<PollEntry> wanted_entry(const System& s, int self, const QuestionId& id) {
  auto q = s.side.poll.questions.find(id);
  if (q != s.side.poll.questions.end() && q->second.closed()) return std::nullopt;
  const int n = record_of(s, id);
  const Record* r = n < 0 ? nullptr : &s.booth[static_cast<std::size_t>(n)];
  const bool present = r && !r->deleted;
  PollEntry e;
  e.id = id;
  e.system = address(self);
  if (id.origin == address(self)) {
    if (!present) {
      e.closed = true;
      return e;
    }
    e.text =
        QuestionText{r->key.question, {"A", "B"}, r->key.creator, r->key.created, false, false};
  } else if (!present) {
    return std::nullopt;
  } else {
    e.placed = r->key.created;
  }
  for (int k = 0; k < Answers; ++k) {
    e.counts.push_back(static_cast<std::uint32_t>(std::max<std::int16_t>(r->votes[k], 0)));
    e.total += e.counts.back();
  }
  return e;
}

inline void sign_changes(System& s, int self, std::uint64_t now) {
  const FtnAddress me = address(self);
  for (const auto& [id, local] : s.side.places) {
    const bool own = id.origin == me;
    if (!in_booth(local.place) && !(own && local.place == LocalPlace::dismissed)) continue;
    std::optional<PollEntry> e = wanted_entry(s, self, id);
    if (!e) continue;
    NetQuestion& q = s.side.poll.questions[id];
    q.id = id;
    auto old = q.entries.find(me);
    if (old != q.entries.end()) {
      PollEntry same = *e;
      same.version = old->second.version;
      same.signature = old->second.signature;
      if (same == old->second) continue;
    }
    if (old == q.entries.end() && !own && e->total == 0) continue;
    e->version = std::max<std::uint64_t>(old == q.entries.end() ? 1 : old->second.version + 1, now);
    sign(*e, self);
    join_entry(s.side.poll, *e);
    q.changed[me] = ++s.side.changes;
    q.came_from.erase(me);
  }
}

inline void adopt_new_questions(System& s, int self) {
  std::set<LocalKey> mapped;
  for (const auto& [id, local] : s.side.places) {
    if (in_booth(local.place)) mapped.insert(local.key);
  }
  for (const Record& r : s.booth) {
    if (r.deleted || mapped.count(r.key) || s.side.unproven.count(r.key) ||
        s.side.booth_held.count(r.key))
      continue;
    const QuestionId id{address(self), make_serial(s.side.incarnation, s.side.next_number++)};
    s.side.places[id] = {LocalPlace::placed, r.key};
    mapped.insert(r.key);
  }
}

/// The export of system `self` at time `now`: the files it sends.
inline std::vector<File> export_files(System& s, int self, std::uint64_t now) {
  hold(s);
  raise_floors(s.side);
  const bool fresh = s.side.fresh;
  if (!fresh) {
    adopt_new_questions(s, self);
    sign_changes(s, self, now);
  }
  std::vector<File> out;
  for (int l = 0; l < Systems; ++l) {
    if (!linked(self, l)) continue;
    LinkMarks& marks = s.side.links[address(l)];
    OutgoingPlan plan = plan_outgoing(marks, now);
    if (fresh) plan.full = true;
    File f;
    f.sender = f.signer = self;
    f.receiver = l;
    f.header = outgoing_header(marks, plan, s.side.incarnation, fresh, s.side.changes);
    for (const auto& [id, q] : s.side.poll.questions) {
      for (const auto& [system, e] : q.entries) {
        auto changed = q.changed.find(system);
        auto from = q.came_from.find(system);
        if (entry_goes(plan, changed == q.changed.end() ? 0 : changed->second,
                       from != q.came_from.end() && from->second == address(l)))
          f.entries.push_back(e);
      }
    }
    if (!worth_sending(marks, plan, !f.entries.empty())) continue;
    note_sent(marks, f.header, now);
    out.push_back(std::move(f));
  }
  return out;
}

// ---- what callers see ----------------------------------------------------

/// The totals system s shows for the question of `id`, or nothing when no
/// live record of it is there.
inline std::optional<std::array<std::int64_t, Answers>> shown(const System& s, int self,
                                                              const QuestionId& id) {
  const int n = record_of(s, id);
  if (n < 0 || s.booth[static_cast<std::size_t>(n)].deleted) return std::nullopt;
  std::array<std::int64_t, Answers> t{};
  for (int k = 0; k < Answers; ++k) t[k] = s.booth[static_cast<std::size_t>(n)].votes[k];
  auto q = s.side.poll.questions.find(id);
  if (q == s.side.poll.questions.end() || q->second.closed()) return t;
  for (const auto& [system, e] : q->second.entries) {
    if (system == address(self)) continue;
    for (int k = 0; k < Answers && k < static_cast<int>(e.counts.size()); ++k)
      t[k] += e.counts[static_cast<std::size_t>(k)];
  }
  return t;
}

}  // namespace model
