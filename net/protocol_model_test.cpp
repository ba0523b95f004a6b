// Every interleaving of small bounded histories of the protocol's model
// (net/testing/protocol_model.h), explored exhaustively: from every state
// reached, the network is let run a few rounds without faults, and the laws
// must hold there:
//   (a) systems that received the same entries show the same totals;
//   (b) in a quiet network every system shows, per question, the votes its
//       callers and every other system's callers cast that left their
//       system (a RESTORE takes back only what never left);
//   (c) nothing a dishonest member signs changes another system's
//       questions, ids, serials or counts;
//   (d) a question exists from its origin's adding until its origin's
//       closing, never again;
//   (e) a lost file heals within two rounds of the network.
// Each scenario is a set of moves and a bound on the history's length; the
// explorer visits every history once per distinct state.
#include "net/testing/protocol_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <unordered_set>

namespace {

using namespace model;

constexpr int Dishonest = 2;

struct Snapshot {
  System system;
  bool taken = false;
  bool operator==(const Snapshot&) const = default;
};

// What each system's callers cast, per record key: since its last RESTORE,
// and what the restore began from.
struct Truth {
  std::map<LocalKey, std::array<std::int64_t, Answers>> since;
  std::map<LocalKey, std::array<std::int64_t, Answers>> base;  // the backup's own counts
  std::map<QuestionId, std::uint64_t> last_version;            // what it had signed at the restore
  bool restored = false;
  bool operator==(const Truth&) const = default;
};

struct World {
  std::array<System, Systems> systems;
  std::array<Snapshot, Systems> backups;
  std::array<Truth, Systems> truth;
  std::vector<File> flight;
  std::uint64_t now = 1000;
  std::uint32_t incarnations = 0;   // drawn so far: each new one differs
  std::map<std::string, int> used;  // moves of a kind taken so far
  // Every closing each system signed, and the ids it adopted: law (c).
  std::array<std::set<QuestionId>, Systems> adopted;
  std::vector<std::pair<int, QuestionId>> closed_seen;  // (system, id) once shown closed
  // Every entry that reached a system other than its signer: what left.
  std::map<std::pair<int, QuestionId>, std::map<std::uint64_t, std::vector<std::uint32_t>>> arrived;

  std::uint32_t draw() { return 0x100 + ++incarnations; }
};

System fresh_system(int i, std::uint32_t incarnation) {
  System s;
  s.side.self = address(i);
  s.side.incarnation = incarnation;
  s.side.fresh = true;
  return s;
}

void do_export(World& w, int i) {
  ++w.now;
  System& s = w.systems[static_cast<std::size_t>(i)];
  for (File& f : export_files(s, i, w.now)) w.flight.push_back(std::move(f));
  for (const auto& [id, local] : s.side.places) {
    if (id.origin == address(i)) w.adopted[static_cast<std::size_t>(i)].insert(id);
  }
}

void deliver(World& w, std::size_t n, bool keep) {
  File f = w.flight[n];
  if (keep) {
    w.flight[n].repeated = true;
  } else {
    w.flight.erase(w.flight.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (!import_file(w.systems[static_cast<std::size_t>(f.receiver)], f.receiver, f)) return;
  for (const PollEntry& e : f.entries) {
    if (node_of(e.system) == f.receiver || e.closed || check(e) != SignatureCheck::good) continue;
    std::vector<std::uint32_t>& c = w.arrived[{node_of(e.system), e.id}][e.version];
    c.resize(e.counts.size(), 0);
    for (std::size_t a = 0; a < e.counts.size(); ++a) c[a] = std::max(c[a], e.counts[a]);
  }
}

void vote(World& w, int i, std::size_t record, int answer) {
  System& s = w.systems[static_cast<std::size_t>(i)];
  Record& r = s.booth[record];
  ++r.votes[answer];
  ++w.truth[static_cast<std::size_t>(i)].since[r.key][static_cast<std::size_t>(answer)];
}

// RESTORE: the pair and its side file as the backup holds them, begun afresh
// under a new incarnation, the counts of changes never going back.
void restore(World& w, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  System back = w.backups[k].system;
  back.side.incarnation = w.draw();
  back.side.fresh = true;
  back.side.changes = std::max(back.side.changes, w.systems[k].side.changes);
  Truth& t = w.truth[k];
  // What its callers cast until now and had signed stays theirs where it
  // left; the rest goes back to the backup's.
  t.base.clear();
  for (const Record& r : back.booth) {
    for (int a = 0; a < Answers; ++a) t.base[r.key][static_cast<std::size_t>(a)] = r.votes[a];
  }
  t.since.clear();
  t.last_version.clear();
  for (const auto& [id, q] : w.systems[k].side.poll.questions) {
    if (auto e = q.entries.find(address(i)); e != q.entries.end())
      t.last_version[id] = e->second.version;
  }
  t.restored = true;
  w.systems[k] = back;
  hold(w.systems[k]);  // tallynet's first run after the RESTORE
}

// ---- the laws ----------------------------------------------------------

// The most of each answer that system `of` sent of `id` in entries that
// reached another system, among those it signed by `version` (all: none).
std::array<std::int64_t, Answers> left_counts(const World& w, int of, const QuestionId& id,
                                              std::optional<std::uint64_t> version) {
  std::array<std::int64_t, Answers> t{};
  auto a = w.arrived.find({of, id});
  if (a == w.arrived.end()) return t;
  for (const auto& [v, counts] : a->second) {
    if (version && v > *version) continue;
    for (std::size_t k = 0; k < counts.size() && k < Answers; ++k)
      t[k] = std::max<std::int64_t>(t[k], counts[k]);
  }
  return t;
}

// What system `of` truly holds of question `id`, by law (b).
std::array<std::int64_t, Answers> own_truth(const World& w, int of, const QuestionId& id,
                                            bool dishonest) {
  std::array<std::int64_t, Answers> t{};
  if (dishonest) {
    // Whatever it signed last and the hub holds: its votes, as it says.
    const auto& qs = w.systems[Hub].side.poll.questions;
    auto q = qs.find(id);
    if (q == qs.end()) return t;
    auto e = q->second.entries.find(address(of));
    if (e == q->second.entries.end()) return t;
    for (int a = 0; a < Answers && a < static_cast<int>(e->second.counts.size()); ++a)
      t[static_cast<std::size_t>(a)] = e->second.counts[static_cast<std::size_t>(a)];
    return t;
  }
  const System& s = w.systems[static_cast<std::size_t>(of)];
  const Truth& truth = w.truth[static_cast<std::size_t>(of)];
  auto p = s.side.places.find(id);
  if (p == s.side.places.end() || !in_booth(p->second.place)) {
    // Not (or no longer) in its booth file: what it had sent stands.
    return left_counts(w, of, id, std::nullopt);
  }
  const LocalKey& key = p->second.key;
  if (truth.restored) {
    if (auto b = truth.base.find(key); b != truth.base.end()) t = b->second;
    auto v = truth.last_version.find(id);
    if (v != truth.last_version.end()) {
      const auto left = left_counts(w, of, id, v->second);
      for (std::size_t a = 0; a < Answers; ++a) t[a] = std::max(t[a], left[a]);
    }
  }
  if (auto c = truth.since.find(key); c != truth.since.end()) {
    for (int a = 0; a < Answers; ++a)
      t[static_cast<std::size_t>(a)] += c->second[static_cast<std::size_t>(a)];
  }
  return t;
}

struct Verdict {
  std::string fault;  // empty: every law holds
};

std::string text_of(const QuestionId& id) {
  return question_id_text(id);
}

std::string dump(const World& w) {
  std::ostringstream o;
  for (int i = 0; i < Systems; ++i) {
    const System& s = w.systems[static_cast<std::size_t>(i)];
    o << "\n  system " << i << (s.side.fresh ? " fresh" : "") << " inc " << s.side.incarnation
      << " next " << s.side.next_number << ":";
    for (const Record& r : s.booth)
      o << " [" << r.key.question << "@" << r.key.created << " " << r.votes[0] << "/" << r.votes[1]
        << (r.deleted ? " deleted" : "") << "]";
    for (const auto& [id, local] : s.side.places)
      o << " {" << text_of(id) << " place " << int(local.place) << " " << local.key.question << "}";
    for (const auto& [id, q] : s.side.poll.questions) {
      o << " <" << text_of(id);
      for (const auto& [sys, e] : q.entries)
        o << " " << sys.node - 1 << ":v" << e.version << (e.closed ? "c" : "")
          << (e.counts.empty() ? "" : "=" + std::to_string(e.counts[0]));
      o << ">";
    }
  }
  return o.str();
}

std::string check_quiet(const World& w, bool adversary) {
  const int honest = adversary ? 2 : 3;  // systems 0..honest-1 are honest
  // (a) and (b): every honest system shows every open question with the true
  // totals; closed ones nowhere (d).
  std::set<QuestionId> ids;
  for (int i = 0; i < Systems; ++i) {
    for (const auto& [id, q] : w.systems[static_cast<std::size_t>(i)].side.poll.questions)
      ids.insert(id);
  }
  for (const QuestionId& id : ids) {
    const int origin = node_of(id.origin);
    if (adversary && origin == Dishonest) continue;
    bool closed = false, exists = false;
    for (int i = 0; i < Systems; ++i) {
      const auto& qs = w.systems[static_cast<std::size_t>(i)].side.poll.questions;
      auto q = qs.find(id);
      closed = closed || (q != qs.end() && q->second.closed());
      exists = exists || (q != qs.end() && q->second.origin_entry());
    }
    if (!exists) continue;  // an id no origin gave: no question
    std::array<std::int64_t, Answers> want{};
    for (int j = 0; j < Systems; ++j) {
      const auto t = own_truth(w, j, id, adversary && j == Dishonest);
      for (int a = 0; a < Answers; ++a)
        want[static_cast<std::size_t>(a)] += t[static_cast<std::size_t>(a)];
    }
    for (int i = 0; i < honest; ++i) {
      const auto seen = shown(w.systems[static_cast<std::size_t>(i)], i, id);
      if (closed && seen) return "system " + std::to_string(i) + " shows closed " + text_of(id);
      if (closed) continue;
      if (!seen) {
        // A record whose id this system cannot prove (its side file lost
        // before it signed anything of it) stays local, and the network's
        // question waits: the one place where law (b) gives way to identity
        // never by text (docs/network-protocol.md).
        const System& s = w.systems[static_cast<std::size_t>(i)];
        auto p = s.side.places.find(id);
        if (p != s.side.places.end() && p->second.place == LocalPlace::waiting &&
            !s.side.unproven.empty())
          continue;
        return "system " + std::to_string(i) + " lacks " + text_of(id);
      }
      if (*seen != want) {
        return "system " + std::to_string(i) + " shows " + std::to_string((*seen)[0]) + "/" +
               std::to_string((*seen)[1]) + " on " + text_of(id) + ", true " +
               std::to_string(want[0]) + "/" + std::to_string(want[1]);
      }
    }
  }
  // No question on two records of one board, no record of one question twice.
  for (int i = 0; i < honest; ++i) {
    const System& s = w.systems[static_cast<std::size_t>(i)];
    std::set<LocalKey> keys;
    for (const auto& [id, local] : s.side.places) {
      if (in_booth(local.place) && !keys.insert(local.key).second)
        return "system " + std::to_string(i) + ": two ids on one record";
    }
  }
  return "";
}

// Laws that hold in every state, not only in a quiet network.
std::string check_always(const World& w, bool adversary) {
  const int honest = adversary ? 2 : 3;
  for (int i = 0; i < honest; ++i) {
    const System& s = w.systems[static_cast<std::size_t>(i)];
    for (const auto& [id, q] : s.side.poll.questions) {
      auto mine = q.entries.find(address(i));
      // (c) a closing of its own only of an id it gave itself.
      if (mine != q.entries.end() && id.origin == address(i) &&
          !w.adopted[static_cast<std::size_t>(i)].count(id))
        return "system " + std::to_string(i) + " signed for " + text_of(id) +
               ", an id it never gave";
    }
    // (c) its serials move only with its own questions.
    const auto given = static_cast<std::uint32_t>(w.adopted[static_cast<std::size_t>(i)].size());
    if (s.side.next_number > given + 1)
      return "system " + std::to_string(i) + " raised its next serial to " +
             std::to_string(s.side.next_number) + " with " + std::to_string(given) + " given";
  }
  // (d) once shown closed, never shown again.
  for (const auto& [i, id] : w.closed_seen) {
    // A board put back from a backup shows what the backup held until its
    // first import (docs/network-protocol.md).
    if (w.systems[static_cast<std::size_t>(i)].side.fresh) continue;
    if (shown(w.systems[static_cast<std::size_t>(i)], i, id))
      return "system " + std::to_string(i) + " shows " + text_of(id) + " again after its closing";
  }
  return "";
}

void note_closings(World& w) {
  for (int i = 0; i < Systems; ++i) {
    for (const auto& [id, q] : w.systems[static_cast<std::size_t>(i)].side.poll.questions) {
      if (!q.closed()) continue;
      const std::pair<int, QuestionId> seen{i, id};
      if (std::find(w.closed_seen.begin(), w.closed_seen.end(), seen) == w.closed_seen.end())
        w.closed_seen.push_back(seen);
    }
  }
}

// A round as a poll schedule runs it: the leaves export, the hub imports and
// exports, the leaves import. Returns how many files went.
int round(World& w, int honest) {
  int files = 0;
  auto deliver_to = [&](int receiver) {
    for (std::size_t n = 0; n < w.flight.size();) {
      if (w.flight[n].receiver == receiver) {
        deliver(w, n, false);
      } else {
        ++n;
      }
    }
  };
  const std::size_t before = w.flight.size();
  for (int i = 1; i < honest; ++i) do_export(w, i);
  files += static_cast<int>(w.flight.size() - before);
  deliver_to(Hub);
  const std::size_t mid = w.flight.size();
  do_export(w, Hub);
  files += static_cast<int>(w.flight.size() - mid);
  for (int i = 1; i < Systems; ++i) deliver_to(i);
  // Files to a dishonest member it never reads: it stays as it is.
  return files;
}

// From `start`: what was on its way arrives, then rounds without faults.
// The network must be right within two rounds of traffic and silent by the
// fourth.
std::string settle(const World& start, bool adversary) {
  World w = start;
  const int honest = adversary ? 2 : 3;
  for (std::size_t n = 0; n < w.flight.size();) {
    if (w.flight[n].receiver < honest) {
      deliver(w, n, false);
    } else {
      ++n;
    }
  }
  w.flight.clear();
  std::string fault;
  for (int r = 1; r <= 4; ++r) {
    const int files = round(w, honest);
    w.flight.clear();
    note_closings(w);
    if (std::string f = check_always(w, adversary); !f.empty())
      return "round " + std::to_string(r) + ": " + f;
    if (r >= 2) fault = check_quiet(w, adversary);
    if (r == 2 && !fault.empty()) return "after two rounds: " + fault + dump(w);
    if (r == 4 && files > 0)
      return "the fourth round still carried " + std::to_string(files) + " files";
  }
  return fault;
}

// ---- moves -------------------------------------------------------------

struct Move {
  std::string kind;  // budgeted per kind
  std::string label;
  std::function<void(World&)> apply;
};

struct Scenario {
  const char* name;
  int depth;
  std::map<std::string, int> budget;  // kind -> how often in one history
  bool adversary = false;
  std::function<void(World&)> setup;
};

std::vector<Move> moves_of(const World& w, const Scenario& sc) {
  std::vector<Move> out;
  auto allowed = [&](const std::string& kind) {
    auto b = sc.budget.find(kind);
    if (b == sc.budget.end()) return false;
    auto u = w.used.find(kind);
    return (u == w.used.end() ? 0 : u->second) < b->second;
  };
  const int honest = sc.adversary ? 2 : 3;
  for (int i = 0; i < honest; ++i) {
    const System& s = w.systems[static_cast<std::size_t>(i)];
    const std::string at = " at " + std::to_string(i);
    if (allowed("vote")) {
      for (std::size_t n = 0; n < s.booth.size(); ++n) {
        if (s.booth[n].deleted) continue;
        out.push_back({"vote", "vote" + at + " on " + s.booth[n].key.question,
                       [i, n](World& x) { vote(x, i, n, 0); }});
      }
    }
    if (allowed("add")) {
      out.push_back({"add", "add" + at, [i](World& x) {
                       System& t = x.systems[static_cast<std::size_t>(i)];
                       Record r;
                       r.key = {"Q" + std::to_string(i) + "." + std::to_string(t.created), "C",
                                100 * static_cast<std::uint32_t>(i) + t.created};
                       ++t.created;
                       t.booth.push_back(r);
                     }});
    }
    if (allowed("delete")) {
      for (const auto& [id, local] : s.side.places) {
        if (id.origin != address(i) || !in_booth(local.place)) continue;
        const int n = record_of(s, id);
        if (n < 0 || s.booth[static_cast<std::size_t>(n)].deleted) continue;
        out.push_back(
            {"delete", "delete" + at, [i, n](World& x) {
               x.systems[static_cast<std::size_t>(i)].booth[static_cast<std::size_t>(n)].deleted =
                   true;
             }});
      }
    }
    if (allowed("pack")) {
      out.push_back({"pack", "PACK" + at, [i](World& x) {
                       System& t = x.systems[static_cast<std::size_t>(i)];
                       x.backups[static_cast<std::size_t>(i)] = {t, true};  // PACK backs up first
                       std::erase_if(t.booth, [](const Record& r) { return r.deleted; });
                     }});
    }
    if (allowed("backup")) {
      out.push_back({"backup", "backup" + at, [i](World& x) {
                       x.backups[static_cast<std::size_t>(i)] = {
                           x.systems[static_cast<std::size_t>(i)], true};
                     }});
    }
    if (allowed("restore") && w.backups[static_cast<std::size_t>(i)].taken) {
      out.push_back({"restore", "RESTORE" + at, [i](World& x) { restore(x, i); }});
    }
    if (allowed("reinstall")) {
      out.push_back({"reinstall", "reinstall" + at, [i](World& x) {
                       x.backups[static_cast<std::size_t>(i)] = {fresh_system(i, 0), true};
                       restore(x, i);
                     }});
    }
    if (allowed("lose side")) {
      out.push_back({"lose side", "side file lost" + at, [i](World& x) {
                       System& t = x.systems[static_cast<std::size_t>(i)];
                       t.side = fresh_system(i, x.draw()).side;
                     }});
    }
    if (allowed("export")) {
      out.push_back({"export", "export" + at, [i](World& x) { do_export(x, i); }});
    }
  }
  for (std::size_t n = 0; n < w.flight.size(); ++n) {
    const File& f = w.flight[n];
    const std::string what =
        " file " + std::to_string(f.sender) + "->" + std::to_string(f.receiver);
    if (f.receiver >= honest) continue;
    if (allowed("deliver"))
      out.push_back({"deliver", "deliver" + what, [n](World& x) { deliver(x, n, false); }});
    if (allowed("repeat") && !f.repeated)
      out.push_back(
          {"repeat", "deliver, and again later," + what, [n](World& x) { deliver(x, n, true); }});
    if (allowed("lose"))
      out.push_back({"lose", "lose" + what, [n](World& x) {
                       x.flight.erase(x.flight.begin() + static_cast<std::ptrdiff_t>(n));
                     }});
  }
  if (sc.adversary && allowed("attack")) {
    const FtnAddress victim = address(1);
    const FtnAddress me = address(Dishonest);
    auto send = [](World& x, File f) { x.flight.push_back(std::move(f)); };
    // Its own entry on an id in the victim's own space.
    out.push_back({"attack", "member's entry on the victim's serial", [=](World& x) {
                     PollEntry e;
                     e.id = {victim, make_serial(x.systems[1].side.incarnation, 0xfffffffeu)};
                     e.system = me;
                     e.version = 1;
                     e.counts = {5, 0};
                     e.total = 5;
                     sign(e, Dishonest);
                     File f;
                     f.sender = f.signer = Dishonest;
                     f.receiver = Hub;
                     f.header.incarnation = 7;
                     f.header.full = true;
                     f.entries = {e};
                     send(x, f);
                   }});
    // A copy of the victim's first question as its own, with votes.
    out.push_back(
        {"attack", "member's copy of the victim's text", [=](World& x) {
           const System& v = x.systems[1];
           if (v.booth.empty()) return;
           PollEntry e;
           e.id = {me, make_serial(7, 1)};
           e.system = me;
           e.version = 1;
           const LocalKey& k = v.booth.front().key;
           e.text = QuestionText{k.question, {"A", "B"}, k.creator, k.created, false, false};
           e.counts = {9, 0};
           e.total = 9;
           sign(e, Dishonest);
           File f;
           f.sender = f.signer = Dishonest;
           f.receiver = Hub;
           f.header.incarnation = 7;
           f.header.full = true;
           f.entries = {e};
           send(x, f);
         }});
    // A closing of the victim's question, and counts in the victim's name:
    // signed by the member, so not the victim's.
    out.push_back({"attack", "member closes the victim's question", [=](World& x) {
                     for (const auto& [id, q] : x.systems[Hub].side.poll.questions) {
                       if (id.origin != victim) continue;
                       PollEntry e;
                       e.id = id;
                       e.system = victim;
                       e.version = 99;
                       e.closed = true;
                       sign(e, Dishonest);
                       File f;
                       f.sender = f.signer = Dishonest;
                       f.receiver = Hub;
                       f.header.incarnation = 7;
                       f.entries = {e};
                       send(x, f);
                       return;
                     }
                   }});
    // A file in the victim's name: sender and acknowledgement forged.
    out.push_back({"attack", "member's file as the victim, 'received everything'", [=](World& x) {
                     File f;
                     f.sender = 1;
                     f.signer = Dishonest;
                     f.receiver = Hub;
                     f.header.incarnation = x.systems[1].side.incarnation;
                     f.header.received = 1u << 30;
                     f.header.changes_to = 1u << 30;
                     send(x, f);
                   }});
  }
  return out;
}

std::string state_key(const World& w) {
  std::string k;
  for (const System& s : w.systems) {
    const std::vector<std::uint8_t> b = encode_side(s.side);
    k.append(b.begin(), b.end());
    k += s.side.fresh ? 'F' : 'f';
    for (const Record& r : s.booth) {
      k += r.key.question + ":" + std::to_string(r.key.created) + ":" + std::to_string(r.votes[0]) +
           "," + std::to_string(r.votes[1]) + (r.deleted ? "d" : "") + ";";
    }
    k += "|";
  }
  for (const File& f : w.flight) {
    k += std::to_string(f.sender) + std::to_string(f.receiver) + std::to_string(f.signer) +
         (f.repeated ? "r" : "") + std::to_string(f.header.changes_from) + "-" +
         std::to_string(f.header.changes_to) + "/" + std::to_string(f.header.received) +
         std::to_string(f.entries.size()) + ";";
    for (const PollEntry& e : f.entries) {
      WireWriter out;
      write_entry(out, e);
      k.append(out.bytes().begin(), out.bytes().end());
    }
  }
  for (const auto& [kind, n] : w.used) k += kind + std::to_string(n);
  for (const Truth& t : w.truth) {
    for (const auto& [key, c] : t.since)
      k += key.question + std::to_string(c[0]) + std::to_string(c[1]);
    k += t.restored ? "R" : "";
  }
  for (const Snapshot& b : w.backups)
    k += b.taken ? "B" + std::to_string(b.system.booth.size()) : "";
  return k;
}

struct Explorer {
  const Scenario& scenario;
  std::unordered_set<std::string> seen;
  std::vector<std::string> path;
  std::string fault;
  std::size_t states = 0;

  void visit(const World& w, int depth) {
    if (!fault.empty()) return;
    if (!seen.insert(state_key(w)).second) return;
    ++states;
    std::string f = check_always(w, scenario.adversary);
    if (f.empty()) f = settle(w, scenario.adversary);
    if (!f.empty()) {
      std::ostringstream history;
      for (const std::string& step : path) history << "\n  " << step;
      fault = f + "\nafter:" + history.str();
      return;
    }
    if (depth == 0) return;
    for (const Move& m : moves_of(w, scenario)) {
      World next = w;
      ++next.used[m.kind];
      m.apply(next);
      note_closings(next);
      path.push_back(m.label);
      visit(next, depth - 1);
      path.pop_back();
      if (!fault.empty()) return;
    }
  }
};

World started(const Scenario& sc) {
  World w;
  for (int i = 0; i < Systems; ++i)
    w.systems[static_cast<std::size_t>(i)] = fresh_system(i, w.draw());
  // The network's first round: every side file hears a link once.
  round(w, sc.adversary ? 2 : 3);
  w.flight.clear();
  if (sc.setup) sc.setup(w);
  return w;
}

// A question of leaf 1 with a vote, known to all: the common start.
void one_question(World& w) {
  Record r;
  r.key = {"Q1.0", "C", 100};
  w.systems[1].created = 1;
  w.systems[1].booth.push_back(r);
  vote(w, 1, 0, 0);
  round(w, 3);
  round(w, 3);
  w.flight.clear();
}

void one_question_two_honest(World& w) {
  Record r;
  r.key = {"Q1.0", "C", 100};
  w.systems[1].created = 1;
  w.systems[1].booth.push_back(r);
  vote(w, 1, 0, 0);
  round(w, 2);
  round(w, 2);
  w.flight.clear();
}

// One test per scenario, so that they run side by side.
const std::vector<Scenario> scenarios = {
    {"votes with lost, repeated and late files",
     6,
     {{"vote", 2}, {"export", 3}, {"deliver", 3}, {"repeat", 1}, {"lose", 1}},
     false,
     one_question},
    {"new questions and closings racing votes",
     6,
     {{"add", 1}, {"vote", 2}, {"delete", 1}, {"export", 3}, {"deliver", 3}, {"lose", 1}},
     false,
     one_question},
    {"RESTORE at the origin and elsewhere",
     6,
     {{"backup", 1}, {"vote", 2}, {"add", 1}, {"export", 2}, {"deliver", 2}, {"restore", 1}},
     false,
     one_question},
    {"deleted, PACKed and RESTOREd",
     6,
     {{"delete", 1}, {"pack", 1}, {"export", 2}, {"deliver", 2}, {"restore", 1}, {"vote", 2}},
     false,
     one_question},
    {"a reinstall",
     6,
     {{"reinstall", 1}, {"vote", 2}, {"export", 2}, {"deliver", 2}, {"lose", 1}},
     false,
     one_question},
    {"a lost side file",
     6,
     {{"lose side", 1}, {"vote", 2}, {"export", 2}, {"deliver", 2}, {"lose", 1}},
     false,
     one_question},
    {"a dishonest member",
     5,
     {{"attack", 2}, {"vote", 1}, {"export", 2}, {"deliver", 3}, {"lose side", 1}},
     true,
     one_question_two_honest},
};

class ProtocolModel : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ProtocolModel, EveryBoundedHistoryKeepsTheLaws) {
  const Scenario& sc = scenarios[GetParam()];
  Explorer explorer{sc, {}, {}, {}, 0};
  explorer.visit(started(sc), sc.depth);
  EXPECT_EQ(explorer.fault, "") << sc.name;
  EXPECT_GT(explorer.states, 100u) << sc.name << ": the bound explores too little";
  std::printf("%s: %zu states\n", sc.name, explorer.states);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProtocolModel,
                         ::testing::Range<std::size_t>(0, scenarios.size()));

}  // namespace
