// Import: the exchange files the mailer received are checked (checksum,
// network, a sender among the links) and every entry on its own (its
// signature over network, base and contents; its form and ranges); the good
// ones are joined into the side file, a member past its limits refused as a
// whole. Then the booth file follows the state: new questions appended,
// closings marked deleted. All of it while holding the booth file, so a
// door's vote is never lost: the door reads its record afresh in its own hold.
//
// A record is only ever acted on for the question id the side file maps it
// to. An origin's question takes a record of the same key only when it is
// this system's own (its past, signed by its own key, come back from the
// network after a lost side file); another's question never takes a record
// by its text, and a copied text is just another question.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "common/step_seam.h"
#include "net/exchange_file.h"
#include "net/file_bytes.h"
#include "net/local_identity.h"
#include "net/mailer.h"
#include "net/merge.h"
#include "net/net_base.h"
#include "net/net_commands.h"
#include "net/net_log.h"
#include "net/poll_upkeep.h"
#include "net/signing.h"

namespace {

struct Inbound {
  std::string path;
  ExchangeFile file;
};

bool is_link(const NetConfig& config, const FtnAddress& sender) {
  for (const NetLink& link : config.links) {
    if (link.address == sender) return true;
  }
  return false;
}

// Reads and checks every exchange file; refused ones are renamed "*.bad" so
// that the sysop can look at them and they are not read again. Everything
// that routes is the sender's, signed: a file must come from a link, be meant
// for this system, and carry the link's own signature.
std::vector<Inbound> read_inbound(const NetConfig& config, NetExit& result) {
  std::vector<Inbound> files;
  for (const std::string& name : inbound_exchange_files(config.inbound)) {
    Inbound in;
    in.path = config.inbound + "/" + name;
    std::vector<std::uint8_t> bytes;
    std::string why;
    const FileBytesStatus read = read_file_bytes(in.path, MaxExchangeFileSize, bytes);
    if (read == FileBytesStatus::too_large) {
      why = exchange_status_text(ExchangeStatus::too_large);
    } else if (read != FileBytesStatus::ok) {
      continue;  // gone meanwhile, or unreadable: the next import tries again
    } else if (ExchangeStatus s = decode_exchange(bytes.data(), bytes.size(), in.file);
               s != ExchangeStatus::ok) {
      why = exchange_status_text(s);
    } else if (in.file.network != config.network) {
      why = "of another network";
    } else if (!is_link(config, in.file.sender)) {
      why = "from " + ftn_address_text(in.file.sender) + ", which is not a link";
    } else if (in.file.receiver != config.self) {
      why = "meant for " + ftn_address_text(in.file.receiver);
    } else if (check_exchange_signature(in.file, in.file.sender, config.members) !=
               SignatureCheck::good) {
      why = "not signed by " + ftn_address_text(in.file.sender);
    }
    if (!why.empty()) {
      net_log("refused " + name + ": " + why);
      std::rename(in.path.c_str(), (in.path + ".bad").c_str());
      result = worse_exit(result, net_exit_refused);
      continue;
    }
    files.push_back(std::move(in));
  }
  return files;
}

BoothRecord record_of_text(const QuestionText& text) {
  BoothRecord r;
  set_field_text(r.question, text.question);
  r.answer_count = static_cast<std::int16_t>(text.answers.size());
  for (std::size_t k = 0; k < text.answers.size(); ++k)
    set_field_text(r.answers[k], text.answers[k]);
  set_field_text(r.creator, text.creator);
  r.created = text.created;
  r.allow_add = text.allow_add ? 1 : 0;
  r.mandatory = text.mandatory ? 1 : 0;
  return r;
}

// The entries of one file that may join, judged each on its own; a member
// whose entries would take it past a limit has all of them refused, and
// nothing of the others changes.
struct FileVerdicts {
  std::map<std::pair<FtnAddress, MergeVerdict>, int> refused;  // by signer
  std::map<MergeVerdict, int> counted;
};

// Joins one checked entry, keeping `counts` as held_counts would give them.
void join_counted(SideState& side, const PollEntry& e, const FtnAddress& link, HeldCounts& counts,
                  FileVerdicts& verdicts) {
  auto q = side.poll.questions.find(e.id);
  std::map<FtnAddress, std::size_t> before;
  bool was_open = false, was_closed = false;
  if (q != side.poll.questions.end()) {
    for (const auto& [system, held] : q->second.entries) before[system] = 1;
    was_closed = q->second.closed();
    was_open = !was_closed && q->second.origin_entry() != nullptr;
  }
  const MergeVerdict v = join_entry(side.poll, e);
  ++verdicts.counted[v];
  if (v != MergeVerdict::taken) return;
  NetQuestion& question = side.poll.questions[e.id];
  question.changed[e.system] = ++side.changes;
  question.came_from[e.system] = link;
  for (const auto& [system, one] : before) counts.entries[system] -= one;
  for (const auto& [system, held] : question.entries) ++counts.entries[system];
  if (was_open) --counts.questions[e.id.origin];
  if (was_closed) --counts.closings[e.id.origin];
  if (question.closed()) {
    ++counts.closings[e.id.origin];
  } else if (question.origin_entry()) {
    ++counts.questions[e.id.origin];
  }
}

// A range its origin gave up: taken once, signed by the origin, its
// questions dropped (their ids in `dropped`).
void take_range(SideState& side, const PollEntry& entry, const FtnAddress& link,
                const MergeRules& rules, FileVerdicts& verdicts, std::vector<QuestionId>& dropped) {
  if (given_up_already(side, entry)) {
    ++verdicts.counted[MergeVerdict::duplicate];
    return;
  }
  MergeRules plain = rules;
  plain.retired = nullptr;  // what it gives up may be given up here already
  MergeVerdict v = check_entry(entry, plain);
  if (v == MergeVerdict::taken) {
    const auto held = std::count_if(side.given_up.begin(), side.given_up.end(), [&](const auto& g) {
      return g.first.origin == entry.id.origin;
    });
    if (static_cast<std::size_t>(held) >= MaxOriginClosings) v = MergeVerdict::over_limit;
  }
  ++verdicts.counted[v];
  if (v != MergeVerdict::taken) {
    ++verdicts.refused[{entry.system, v}];
    return;
  }
  for (const QuestionId& id : take_given_up(side, entry, link)) dropped.push_back(id);
}

void merge_file(SideState& side, const ExchangeFile& file, const MergeRules& rules,
                HeldCounts& counts, FileVerdicts& verdicts, std::vector<QuestionId>& dropped) {
  std::map<FtnAddress, std::vector<const PollEntry*>> good;
  for (const PollEntry& entry : file.entries) {
    if (entry.through) {
      take_range(side, entry, file.sender, rules, verdicts, dropped);
      continue;
    }
    // What changes nothing is not judged further: a repeated entry's
    // signature is checked once, when it was taken.
    MergeVerdict v = judge_join(side.poll, entry);
    if (v == MergeVerdict::taken) v = check_entry(entry, rules);
    if (v == MergeVerdict::taken) {
      good[entry.system].push_back(&entry);
    } else {
      ++verdicts.counted[v];
      if (merge_rejected(v)) ++verdicts.refused[{entry.system, v}];
    }
  }
  for (const auto& [system, entries] : good) {
    std::set<QuestionId> new_slots, new_questions, new_closings;
    for (const PollEntry* e : entries) {
      auto q = side.poll.questions.find(e->id);
      const bool held = q != side.poll.questions.end() && q->second.entries.count(system);
      if (!held) new_slots.insert(e->id);
      if (e->id.origin != system) continue;
      if (e->closed && (q == side.poll.questions.end() || !q->second.closed())) {
        new_closings.insert(e->id);
      } else if (!e->closed && (q == side.poll.questions.end() || !q->second.origin_entry())) {
        new_questions.insert(e->id);
      }
    }
    for (const QuestionId& id : new_closings) new_questions.erase(id);
    if (counts.entries[system] + new_slots.size() > MaxSystemEntries ||
        counts.questions[system] + new_questions.size() > MaxOriginQuestions ||
        counts.closings[system] + new_closings.size() > MaxOriginClosings) {
      verdicts.refused[{system, MergeVerdict::over_limit}] += static_cast<int>(entries.size());
      verdicts.counted[MergeVerdict::over_limit] += static_cast<int>(entries.size());
      continue;
    }
    for (const PollEntry* e : entries) join_counted(side, *e, file.sender, counts, verdicts);
  }
}

std::string limits_text() {
  return "at most " + std::to_string(MaxOriginQuestions) + " open questions, " +
         std::to_string(MaxOriginClosings) + " closings and " + std::to_string(MaxSystemEntries) +
         " entries per member";
}

struct BoothPlacer {
  HeldBase& held;
  const FtnAddress& self;
  const std::string& base;
  std::set<LocalKey> claimed;  // keys of records mapped to a question id
  // This system's own entries of the questions in its booth file before the
  // import (none: it had signed none).
  std::map<QuestionId, std::optional<PollEntry>> own_before;
  std::vector<int> appended;            // records to write once the side file maps them
  LocalKey proven;                      // the key claimable found
  std::map<FtnAddress, int> placed_of;  // records of each other origin in the booth file
  int waiting = 0;
  int unproven = 0;

  bool write(int n, const BoothRecord& r) {
    if (!write_held_booth(held.booth, n, r)) return false;
    net_step_done();
    return true;
  }

  bool key_in_use(const LocalKey& key) const {
    return claimed.count(key) || held.record_at.count(key);
  }

  // A record of the same key not yet another question's. Only this
  // system's own question takes it (a deleted one too: its export then closes
  // the question): its origin entry is signed by this system's own key, so
  // the record is proven its own. Another system's question never takes a
  // record by its text: -2, the record stays local and the question waits
  // until the sysop removes the record or the record is proven.
  int claimable(const QuestionId& id, const NetQuestion& question, const LocalKey& key) {
    if (id.origin != self) {
      // The record this system placed, by the time in its own signed entry.
      auto own = question.entries.find(self);
      if (own != question.entries.end() && own->second.placed) {
        const LocalKey mine{key.question, key.creator, *own->second.placed};
        auto at = held.record_at.find(mine);
        if (at != held.record_at.end() && !claimed.count(mine)) {
          proven = mine;
          return at->second;
        }
      }
      auto at = held.record_at.find(key);
      if (at == held.record_at.end() || claimed.count(key)) return -1;
      held.side.unproven.insert(key);
      return -2;
    }
    auto at = held.record_at.find(key);
    if (at == held.record_at.end()) return -1;
    if (!claimed.count(key)) {
      proven = key;
      return at->second;
    }
    // Adopted as new before the side file heard the network: the network's
    // own question of that record is the true one.
    for (auto& [other, local] : held.side.places) {
      if (other != id && local.place == LocalPlace::provisional && local.key == key) {
        local.place = LocalPlace::dismissed;  // its export closes it
        local.key = {};
        return at->second;
      }
    }
    return -1;
  }

  // The network brought an entry of this system's own newer than the side
  // file held (see bring_up_counts).
  void bring_up(BoothRecord& r, const PollEntry& after) {
    const std::size_t answers =
        static_cast<std::size_t>(std::clamp<int>(r.answer_count, 0, MaxAnswers));
    bring_up_counts(held.side, key_of(r), r.votes, answers, after);
    std::int64_t total = 0;
    for (std::size_t k = 0; k < answers; ++k) total += r.votes[k];
    r.total_votes = static_cast<std::int16_t>(std::clamp<std::int64_t>(total, 0, 32767));
  }

  bool visit(const QuestionId& id, const NetQuestion& question) {
    // An entry of another system on an id that no origin gave (yet) is no
    // question here: it takes no place and makes this system sign nothing.
    if (!question.closed() && !question.origin_entry() && !held.side.places.count(id)) return true;
    LocalQuestion& local = held.side.places[id];
    const int n = record_of(held, id);
    if (question.closed()) {
      if (n >= 0 && !flag_set(held.records[static_cast<std::size_t>(n)].deleted)) {
        BoothRecord& r = held.records[static_cast<std::size_t>(n)];
        r.deleted = 1;  // the next PACK drops it, and its marks
        if (!write(n, r)) return false;
        net_log(base + ": closed " + question_id_text(id) + " " +
                std::string(field_text(r.question)));
      }
      if (id.origin != self || n < 0) local.place = LocalPlace::dismissed;
      return true;
    }
    const PollEntry* origin = question.origin_entry();
    if (!origin) return true;  // the question itself has not arrived yet
    const QuestionText& text = *origin->text;
    if (in_booth(local.place)) {
      if (n < 0) {
        // Removed here by the sysop: it stays away (this system's own: its
        // export closes it).
        if (id.origin != self) local.place = LocalPlace::dismissed;
        return true;
      }
      BoothRecord& r = held.records[static_cast<std::size_t>(n)];
      if (auto before = own_before.find(id); before != own_before.end() && !flag_set(r.deleted)) {
        auto now = question.entries.find(self);
        const PollEntry* was = before->second ? &*before->second : nullptr;
        if (now != question.entries.end() && (!was || *was != now->second)) {
          bring_up(r, now->second);
          if (!write(n, r)) return false;
        }
      }
      QuestionText mine = question_text_of(r);
      mine.created = text.created;  // a record placed here may carry another second
      // A caller's own answer on the origin reaches the others as a longer list.
      if (id.origin != self && !flag_set(r.deleted) && text_extends(mine, text) &&
          static_cast<std::size_t>(r.answer_count) < text.answers.size()) {
        for (std::size_t k = static_cast<std::size_t>(r.answer_count); k < text.answers.size();
             ++k) {
          set_field_text(r.answers[k], text.answers[k]);
          r.votes[k] = 0;
        }
        r.answer_count = static_cast<std::int16_t>(text.answers.size());
        if (!write(n, r)) return false;
      }
      return true;
    }
    if (local.place == LocalPlace::dismissed) return true;
    const LocalKey wanted{text.question, text.creator, text.created};
    proven = wanted;
    if (const int m = claimable(id, question, wanted); m >= 0) {
      local = {LocalPlace::placed, proven};
      claimed.insert(proven);
      held.side.unproven.erase(proven);
      BoothRecord& r = held.records[static_cast<std::size_t>(m)];
      if (auto own = question.entries.find(self);
          own != question.entries.end() && !flag_set(r.deleted)) {
        const BoothRecord was = r;
        bring_up(r, own->second);
        if (std::memcmp(&was, &r, sizeof r) != 0 && !write(m, r)) return false;
      }
      net_log(base + ": record " + std::to_string(m + 1) + " is " + question_id_text(id) + " " +
              text.question + " (by this system's own signed entry)");
      return true;
    } else if (m == -2) {
      local.place = LocalPlace::waiting;
      ++unproven;
      return true;
    }
    const int room = MaxBoothRecords - (id.origin == self ? 0 : KeptForOwnCallers);
    if (static_cast<int>(held.records.size()) >= room ||
        (id.origin != self && placed_of[id.origin] >= MaxPlacedPerOrigin)) {
      local.place = LocalPlace::waiting;
      ++waiting;
      return true;
    }
    if (id.origin != self) ++placed_of[id.origin];
    BoothRecord r = record_of_text(text);
    // A key of its own, so that no other record is ever taken for it.
    while (key_in_use(key_of(r))) ++r.created;
    // This system's own counts of it, when the network kept them for it.
    if (auto own = question.entries.find(self); own != question.entries.end()) {
      for (std::size_t k = 0; k < own->second.counts.size() && k < text.answers.size(); ++k)
        r.votes[k] = static_cast<std::int16_t>(own->second.counts[k]);
      r.total_votes = static_cast<std::int16_t>(own->second.total);
    }
    // Written after the side file that maps it (see import_base).
    appended.push_back(static_cast<int>(held.records.size()));
    held.side.placing.insert(key_of(r));
    add_held_record(held, r);
    local = {LocalPlace::placed, key_of(r)};
    claimed.insert(local.key);
    net_log(base + ": new network question " + question_id_text(id) + " " + text.question);
    return true;
  }
};

// Brings the held booth file up to the merged state: this system's own
// questions first, so that its past takes its records before anything else.
// Returns false when a write failed.
bool apply_to_booth(HeldBase& held, const FtnAddress& self, const std::string& base,
                    std::map<QuestionId, std::optional<PollEntry>> own_before,
                    std::vector<int>& appended, int& waiting, int& unproven) {
  BoothPlacer placer{held, self, base, {}, std::move(own_before), {}, {}, {}, 0, 0};
  for (const auto& [id, local] : held.side.places) {
    if (!in_booth(local.place)) continue;
    placer.claimed.insert(local.key);
    if (id.origin != self && record_of(held, id) >= 0) ++placer.placed_of[id.origin];
  }
  for (const bool own : {true, false}) {
    for (const auto& [id, question] : held.side.poll.questions) {
      if ((id.origin == self) != own) continue;
      if (!placer.visit(id, question)) return false;
    }
  }
  waiting = placer.waiting;
  unproven = placer.unproven;
  appended = std::move(placer.appended);
  return dos_flush(held.booth);
}

NetExit import_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                    std::vector<Inbound>& files, std::time_t now, bool& past_back) {
  HeldBase held;
  if (NetExit e = hold_base(config, data_dir, base, held); e != net_exit_done) return e;
  NetExit result = net_exit_done;
  MergeRules rules;
  rules.check_signature = [&](const PollEntry& e) {
    return check_entry_signature(config.network, base, e, config.members);
  };
  rules.retired = [&](const QuestionId& id) { return is_retired(held.side, id); };
  HeldCounts counts = held_counts(held.side.poll);
  bool whole = false;
  std::vector<QuestionId> dropped;  // given up by their origins
  std::map<QuestionId, std::optional<PollEntry>> own_before;
  for (const auto& [id, local] : held.side.places) {
    if (!in_booth(local.place)) continue;
    std::optional<PollEntry>& own = own_before[id];
    auto q = held.side.poll.questions.find(id);
    if (q == held.side.poll.questions.end()) continue;
    if (auto e = q->second.entries.find(config.self); e != q->second.entries.end()) own = e->second;
  }
  for (Inbound& in : files) {
    if (in.file.base != base) continue;
    FileVerdicts verdicts;
    note_incoming(held.side.links[in.file.sender], in.file.header, !in.file.entries.empty(),
                  held.side.changes);
    merge_file(held.side, in.file, rules, counts, verdicts, dropped);
    for (const auto& [who, count] : verdicts.refused) {
      net_log(file_name_of(in.path) + ": refused " + std::to_string(count) + " entr" +
              (count == 1 ? "y" : "ies") + " of " + ftn_address_text(who.first) + ": " +
              merge_verdict_text(who.second) +
              (who.second == MergeVerdict::over_limit ? " (" + limits_text() + ")" : ""));
      result = worse_exit(result, net_exit_refused);
    }
    held.side.heard[in.file.sender] = static_cast<std::uint64_t>(now);
    if (whole_past(in.file.header, !in.file.entries.empty())) {
      held.side.links[in.file.sender].whole = true;
      whole = true;
    }
    std::string summary;
    for (const auto& [v, count] : verdicts.counted) {
      summary +=
          (summary.empty() ? "" : ", ") + std::to_string(count) + " " + merge_verdict_text(v);
    }
    net_log(base + ": import " + file_name_of(in.path) + " from " +
            ftn_address_text(in.file.sender) + ": " + (summary.empty() ? "empty" : summary));
  }
  prune_closed(held.side, static_cast<std::uint64_t>(now));
  raise_floors(held.side);
  // Questions their origins gave up: a record still open here closes.
  for (const QuestionId& id : dropped) {
    const int n = record_of(held, id);
    if (n >= 0 && !flag_set(held.records[static_cast<std::size_t>(n)].deleted)) {
      BoothRecord& r = held.records[static_cast<std::size_t>(n)];
      r.deleted = 1;
      if (!write_held_booth(held.booth, n, r)) return net_exit_io;
      net_step_done();
      net_log(base + ": closed " + question_id_text(id) + " " +
              std::string(field_text(r.question)) + " (given up by its origin)");
    }
    held.side.places.erase(id);
  }
  int waiting = 0, unproven = 0;
  std::vector<int> appended;
  if (!apply_to_booth(held, config.self, base, std::move(own_before), appended, waiting,
                      unproven)) {
    net_log(base + ": cannot write " + held.booth_path + "; the side file is left as it was");
    return net_exit_io;
  }
  if (waiting > 0) {
    net_log(base + ": " + std::to_string(waiting) + " network question(s) wait for room (" +
            std::to_string(MaxBoothRecords) + " questions at most); PACK makes room");
    result = worse_exit(result, net_exit_refused);
  }
  if (unproven > 0) {
    net_log(base + ": " + std::to_string(unproven) +
            " network question(s) wait: a record of the same text is kept local, its question id"
            " not known (remove it with tallyedit to take the network's)");
    result = worse_exit(result, net_exit_refused);
  }
  // Begun afresh, the side file is whole again once a link sent everything.
  if (whole && held.side.fresh) {
    end_fresh(held.side);
    past_back = true;
  }
  std::vector<FtnAddress> links;
  for (const NetLink& link : config.links) links.push_back(link.address);
  settle_baseline(held.side, links);
  // The side file maps the new records before they are written: a stop in
  // between leaves records it knows to be missing (placed again), never a
  // record no id is known for.
  if (NetExit e = commit_side(held); e != net_exit_done) return e;
  net_step_done();
  if (!appended.empty()) {
    for (const int n : appended) {
      if (!write_held_booth(held.booth, n, held.records[static_cast<std::size_t>(n)])) {
        net_log(base + ": cannot write " + held.booth_path);
        return net_exit_io;
      }
      net_step_done();
    }
    if (!dos_flush(held.booth)) return net_exit_io;
    held.side.placing.clear();
    if (NetExit e = commit_side(held); e != net_exit_done) return e;
    net_step_done();
  }
  // Only once the side file holds them: a file read again later is harmless.
  for (Inbound& in : files) {
    if (in.file.base != base) continue;
    std::remove(in.path.c_str());
    net_step_done();
  }
  return result;
}

}  // namespace

NetExit run_import(const NetConfig& config, const std::string& data_dir, std::time_t now) {
  // A missing inbound would read as one without files: every poll would
  // end "done" while the mailer's files pile up elsewhere.
  if (DIR* inbound = ::opendir(config.inbound.c_str())) {
    ::closedir(inbound);
  } else {
    const int error = errno;
    const std::string line = "cannot read the Inbound directory \"" + config.inbound +
                             "\": " + std::strerror(error) +
                             "; check the Inbound line of TALLYNET.CFG";
    net_log(line);
    return net_exit_config;
  }
  NetExit result = net_exit_done;
  std::vector<Inbound> files = read_inbound(config, result);
  for (Inbound& in : files) {
    bool known = false;
    for (const std::string& base : config.bases) known = known || base == in.file.base;
    if (!known) {
      net_log("refused " + file_name_of(in.path) + ": base " + in.file.base +
              " is not networked here");
      std::rename(in.path.c_str(), (in.path + ".bad").c_str());
      result = worse_exit(result, net_exit_refused);
    }
  }
  bool past_back = false;
  for (const std::string& base : config.bases) {
    result = worse_exit(result, import_base(config, data_dir, base, files, now, past_back));
  }
  // A side file begun afresh that just got its past back answers at once:
  // what its callers did meanwhile leaves now, not at the next scheduled
  // export (a network just set up exchanges its questions in one go).
  if (past_back && result < net_exit_held) {
    net_log("a side file has its past back: exporting now");
    const NetExit exported = run_export(config, data_dir, now);
    // Without its key the import still did its part; the export says why.
    result = worse_exit(result, exported == net_exit_config ? net_exit_refused : exported);
  }
  return result;
}
