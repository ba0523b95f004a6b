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
// this system's own (its past come back from the network after a lost side
// file) or while the side file is fresh; anything else is placed as a record
// of its own, so a copied text is just another question.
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
// that the sysop can look at them and they are not read again.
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
void join_counted(SideState& side, const PollEntry& e, HeldCounts& counts, FileVerdicts& verdicts) {
  auto q = side.poll.questions.find(e.id);
  std::map<FtnAddress, std::size_t> before;
  bool had_origin = false;
  if (q != side.poll.questions.end()) {
    for (const auto& [system, held] : q->second.entries) before[system] = 1;
    had_origin = q->second.origin_entry() != nullptr;
  }
  const MergeVerdict v = join_entry(side.poll, e);
  ++verdicts.counted[v];
  if (v != MergeVerdict::taken) return;
  NetQuestion& question = side.poll.questions[e.id];
  question.changed[e.system] = ++side.changes;
  for (const auto& [system, one] : before) counts.entries[system] -= one;
  for (const auto& [system, held] : question.entries) ++counts.entries[system];
  if (!had_origin && question.origin_entry()) ++counts.questions[e.id.origin];
}

void merge_file(SideState& side, const ExchangeFile& file, const MergeRules& rules,
                HeldCounts& counts, FileVerdicts& verdicts) {
  std::map<FtnAddress, std::vector<const PollEntry*>> good;
  for (const PollEntry& entry : file.entries) {
    const MergeVerdict v = check_entry(entry, rules);
    if (v == MergeVerdict::taken) {
      good[entry.system].push_back(&entry);
    } else {
      ++verdicts.counted[v];
      if (merge_rejected(v)) ++verdicts.refused[{entry.system, v}];
    }
  }
  for (const auto& [system, entries] : good) {
    std::set<QuestionId> new_slots, new_questions;
    for (const PollEntry* e : entries) {
      auto q = side.poll.questions.find(e->id);
      const bool held = q != side.poll.questions.end() && q->second.entries.count(system);
      if (!held) new_slots.insert(e->id);
      if (e->id.origin == system && (q == side.poll.questions.end() || !q->second.origin_entry()))
        new_questions.insert(e->id);
    }
    if (counts.entries[system] + new_slots.size() > MaxSystemEntries ||
        counts.questions[system] + new_questions.size() > MaxOriginQuestions) {
      verdicts.refused[{system, MergeVerdict::over_limit}] += static_cast<int>(entries.size());
      verdicts.counted[MergeVerdict::over_limit] += static_cast<int>(entries.size());
      continue;
    }
    for (const PollEntry* e : entries) join_counted(side, *e, counts, verdicts);
  }
}

// The header is not signed: a forged one can only make this system send
// again what was sent, or wait for the weekly whole state.
void note_link_marks(LinkMarks& marks, const ExchangeFile& file) {
  if (file.received < marks.sent) marks.sent = file.received;  // it missed some: again
  if (file.full || file.changes_from <= marks.received) {
    marks.received = std::max(marks.received, file.changes_to);
  } else {
    marks.gap = true;
  }
}

std::string limits_text() {
  return "at most " + std::to_string(MaxOriginQuestions) + " questions and " +
         std::to_string(MaxSystemEntries) + " entries per member";
}

struct BoothPlacer {
  HeldBase& held;
  const FtnAddress& self;
  const std::string& base;
  std::set<LocalKey> claimed;  // keys of records mapped to a question id
  int waiting = 0;

  bool write(int n, const BoothRecord& r) {
    if (!write_held_booth(held.booth, n, r)) return false;
    net_step_done();
    return true;
  }

  bool key_in_use(const LocalKey& key) const {
    return claimed.count(key) || held.record_at.count(key);
  }

  // A record of the same key not yet another question's, for `id` to take.
  int claimable(const QuestionId& id, const LocalKey& key) {
    if (id.origin != self && !held.side.fresh) return -1;
    auto at = held.record_at.find(key);
    if (at == held.record_at.end() ||
        flag_set(held.records[static_cast<std::size_t>(at->second)].deleted)) {
      return -1;
    }
    if (!claimed.count(key)) return at->second;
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

  bool visit(const QuestionId& id, const NetQuestion& question) {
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
    if (const int m = claimable(id, wanted); m >= 0) {
      local = {LocalPlace::placed, wanted};
      claimed.insert(wanted);
      net_log(base + ": record " + std::to_string(m + 1) + " is " + question_id_text(id) + " " +
              text.question);
      return true;
    }
    if (static_cast<int>(held.records.size()) >= MaxBoothRecords) {
      local.place = LocalPlace::waiting;
      ++waiting;
      return true;
    }
    BoothRecord r = record_of_text(text);
    // A key of its own, so that no other record is ever taken for it.
    while (key_in_use(key_of(r))) ++r.created;
    // This system's own counts of it, when the network kept them for it.
    if (auto own = question.entries.find(self); own != question.entries.end()) {
      for (std::size_t k = 0; k < own->second.counts.size() && k < text.answers.size(); ++k)
        r.votes[k] = static_cast<std::int16_t>(own->second.counts[k]);
      r.total_votes = static_cast<std::int16_t>(own->second.total);
    }
    const int at = static_cast<int>(held.records.size());
    if (!write(at, r)) return false;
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
bool apply_to_booth(HeldBase& held, const FtnAddress& self, const std::string& base, int& waiting) {
  BoothPlacer placer{held, self, base, {}, 0};
  for (const auto& [id, local] : held.side.places) {
    if (in_booth(local.place)) placer.claimed.insert(local.key);
  }
  for (const bool own : {true, false}) {
    for (const auto& [id, question] : held.side.poll.questions) {
      if ((id.origin == self) != own) continue;
      if (!placer.visit(id, question)) return false;
    }
  }
  waiting = placer.waiting;
  return dos_flush(held.booth);
}

NetExit import_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                    std::vector<Inbound>& files, std::time_t now) {
  HeldBase held;
  if (NetExit e = hold_base(config, data_dir, base, held); e != net_exit_done) return e;
  NetExit result = net_exit_done;
  MergeRules rules;
  rules.check_signature = [&](const PollEntry& e) {
    return check_entry_signature(config.network, base, e, config.members);
  };
  rules.retired = [&](const QuestionId& id) { return is_retired(held.side, id); };
  HeldCounts counts = held_counts(held.side.poll);
  bool heard = false;
  for (Inbound& in : files) {
    if (in.file.base != base) continue;
    FileVerdicts verdicts;
    LinkMarks& marks = held.side.links[in.file.sender];
    note_link_marks(marks, in.file);
    // A link that had been sent everything needs none of what came from it
    // back: only what other links bring goes to it.
    const bool link_up_to_date = marks.sent == held.side.changes;
    merge_file(held.side, in.file, rules, counts, verdicts);
    if (link_up_to_date) marks.sent = held.side.changes;
    for (const auto& [who, count] : verdicts.refused) {
      net_log(file_name_of(in.path) + ": refused " + std::to_string(count) + " entr" +
              (count == 1 ? "y" : "ies") + " of " + ftn_address_text(who.first) + ": " +
              merge_verdict_text(who.second) +
              (who.second == MergeVerdict::over_limit ? " (" + limits_text() + ")" : ""));
      result = worse_exit(result, net_exit_refused);
    }
    held.side.heard[in.file.sender] = static_cast<std::uint64_t>(now);
    heard = true;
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
  int waiting = 0;
  if (!apply_to_booth(held, config.self, base, waiting)) {
    net_log(base + ": cannot write " + held.booth_path + "; the side file is left as it was");
    return net_exit_io;
  }
  if (waiting > 0) {
    net_log(base + ": " + std::to_string(waiting) + " network question(s) wait for room (" +
            std::to_string(MaxBoothRecords) + " questions at most); PACK makes room");
    result = worse_exit(result, net_exit_refused);
  }
  if (heard && held.side.fresh) {
    held.side.fresh = false;
    for (auto& [id, local] : held.side.places) {
      if (local.place == LocalPlace::provisional) local.place = LocalPlace::placed;
    }
  }
  if (NetExit e = commit_side(held); e != net_exit_done) return e;
  net_step_done();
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
  for (const std::string& base : config.bases) {
    result = worse_exit(result, import_base(config, data_dir, base, files, now));
  }
  return result;
}
