// Export: this system's entries are brought up to its booth file (new
// questions of its callers get the next serial, changed counts a new
// version, deleted questions of its own a closing) and signed; each link is
// sent the entries it has not been sent yet, and everything once a week.
// Every file tells its link how far this system received the link's changes
// without a gap; a link told less than it sent sends the rest again, so a
// file lost on the way heals at the next file back. Nothing of the voter
// file is read: only the questions and their counts leave the system.
#include <algorithm>
#include <set>

#include "common/step_seam.h"
#include "net/exchange_file.h"
#include "net/local_identity.h"
#include "net/mailer.h"
#include "net/merge.h"
#include "net/net_base.h"
#include "net/net_commands.h"
#include "net/net_log.h"
#include "net/poll_upkeep.h"
#include "net/signing.h"

namespace {

void count_into(const BoothRecord& record, std::size_t answers, PollEntry& entry) {
  entry.counts.assign(answers, 0);
  for (std::size_t k = 0; k < answers && k < static_cast<std::size_t>(record.answer_count); ++k) {
    entry.counts[k] = static_cast<std::uint32_t>(std::max<std::int16_t>(record.votes[k], 0));
  }
  entry.total = static_cast<std::uint32_t>(std::max<std::int16_t>(record.total_votes, 0));
}

// What this system has to say of question `id` now, or nothing.
std::optional<PollEntry> wanted_entry(const HeldBase& held, const QuestionId& id,
                                      const FtnAddress& self) {
  auto q = held.side.poll.questions.find(id);
  if (q != held.side.poll.questions.end() && q->second.closed()) return std::nullopt;
  const int n = record_of(held, id);
  const BoothRecord* record = n < 0 ? nullptr : &held.records[static_cast<std::size_t>(n)];
  const bool present = record && !flag_set(record->deleted);
  PollEntry entry;
  entry.id = id;
  entry.system = self;
  if (id.origin == self) {
    if (!present) {
      entry.closed = true;  // deleted here; the others drop it at their next PACK
      return entry;
    }
    entry.text = question_text_of(*record);
    count_into(*record, entry.text->answers.size(), entry);
    return entry;
  }
  if (!present) return std::nullopt;
  count_into(*record, static_cast<std::size_t>(record->answer_count), entry);
  entry.placed = record->created;
  return entry;
}

bool says_the_same(PollEntry a, const PollEntry& b) {
  a.version = b.version;
  a.signature = b.signature;
  return a == b;
}

// New questions of this system's callers (and every question of a base that
// was not networked before) become network questions originating here. One
// with control characters in its text (a hand-edited file) stays here: every
// other system would refuse it.
void adopt_new_questions(HeldBase& held, const FtnAddress& self, const std::string& base) {
  std::set<LocalKey> mapped;
  for (const auto& [id, local] : held.side.places) {
    if (in_booth(local.place)) mapped.insert(local.key);
  }
  for (const BoothRecord& record : held.records) {
    const LocalKey key = key_of(record);
    if (flag_set(record.deleted) || mapped.count(key) || held.side.unproven.count(key) ||
        held.side.booth_held.count(key))
      continue;
    if (has_control_bytes(question_text_of(record))) {
      net_log(base + ": not sent, control characters in its text: " + key.question);
      continue;
    }
    const QuestionId id{self, make_serial(held.side.incarnation, held.side.next_number++)};
    held.side.places[id] = {held.side.fresh ? LocalPlace::provisional : LocalPlace::placed, key};
    mapped.insert(key);
  }
}

// Signs what changed; returns how many entries were signed.
int sign_changes(HeldBase& held, const NetConfig& config, const std::string& base,
                 const SecretKey& key, std::uint64_t now) {
  int signed_entries = 0;
  for (const auto& [id, local] : held.side.places) {
    // Only ids this system gave or placed: an id of its own that it never
    // gave (another's entry named it) is not closed, nor anything else.
    const bool own = id.origin == config.self;
    if (!in_booth(local.place) && !(own && local.place == LocalPlace::dismissed)) continue;
    std::optional<PollEntry> entry = wanted_entry(held, id, config.self);
    if (!entry) continue;
    NetQuestion& question = held.side.poll.questions[id];
    question.id = id;
    auto old = question.entries.find(config.self);
    if (old != question.entries.end() && says_the_same(*entry, old->second)) continue;
    if (old == question.entries.end() && id.origin != config.self && entry->total == 0) continue;
    // One above whatever this system ever signed that it knows of, the
    // network's copies included, and never below the clock: a side file put
    // back from an older copy (its own newer entries not come back yet)
    // still signs above them. A clock set back only leaves the clock out.
    entry->version =
        std::max<std::uint64_t>(old == question.entries.end() ? 1 : old->second.version + 1, now);
    sign_entry(config.network, base, *entry, key);
    join_entry(held.side.poll, *entry);
    // Signed here, it came from no link: the entry it replaces may have come
    // back from one (after a RESTORE), and that link must have this one too.
    question.came_from.erase(config.self);
    question.changed[config.self] = ++held.side.changes;
    if (entry->closed) held.side.closed_at.emplace(id, now);
    ++signed_entries;
  }
  return signed_entries;
}

NetExit export_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                    const SecretKey& key, std::time_t now) {
  const auto when = static_cast<std::uint64_t>(now);
  HeldBase held;
  if (NetExit e = hold_base(config, data_dir, base, held); e != net_exit_done) return e;
  prune_closed(held.side, when);
  raise_floors(held.side);
  // Begun afresh, this system signs nothing until the network gave its past
  // back: it would sign over its own newer entries. It asks for everything.
  const bool fresh = held.side.fresh;
  const int signed_entries = fresh ? 0
                                   : (adopt_new_questions(held, config.self, base),
                                      sign_changes(held, config, base, key, when));
  // What this system gave up goes to the network signed, once.
  if (!fresh) {
    for (PollEntry& range : own_ranges_to_sign(held.side, when)) {
      sign_entry(config.network, base, range, key);
      take_given_up(held.side, range, std::nullopt);
    }
  }
  struct Outgoing {
    const NetLink* link;
    std::string name;
    ExchangeFile file;
  };
  std::vector<Outgoing> outgoing;
  NetExit result = net_exit_done;
  for (const NetLink& link : config.links) {
    const LinkMarks& marks = held.side.links[link.address];
    OutgoingPlan plan = plan_outgoing(marks, when);
    if (fresh) plan.full = true;
    ExchangeFile file;
    file.network = config.network;
    file.base = base;
    file.sender = config.self;
    file.receiver = link.address;
    file.written = when;
    file.header = outgoing_header(marks, plan, held.side.incarnation, fresh, held.side.changes);
    for (const auto& [id, question] : held.side.poll.questions) {
      for (const auto& [system, entry] : question.entries) {
        auto changed = question.changed.find(system);
        auto from = question.came_from.find(system);
        if (entry_goes(plan, changed == question.changed.end() ? 0 : changed->second,
                       from != question.came_from.end() && from->second == link.address))
          file.entries.push_back(entry);
      }
    }
    for (const auto& [id, given] : held.side.given_up) {
      if (entry_goes(plan, given.changed, given.came_from && *given.came_from == link.address))
        file.entries.push_back(given.entry);
    }
    if (!worth_sending(marks, plan, !file.entries.empty())) continue;
    if (file.entries.size() > MaxExchangeEntries) {
      net_log(base + ": more entries than one exchange file carries; nothing sent to " +
              ftn_address_text(link.address));
      result = worse_exit(result, net_exit_io);
      continue;
    }
    sign_exchange(file, key);
    // Never a name given before: a side file begun afresh has another
    // incarnation, and one put back from a copy counts on from the clock.
    held.side.exports = std::max(held.side.exports + 1, when);
    outgoing.push_back(
        {&link, exchange_file_name(base, config.self, held.side.incarnation, held.side.exports),
         std::move(file)});
  }
  // What was signed and the names are kept before any file leaves: a stop
  // after a send must not give the same question another id on the next run.
  if (NetExit e = commit_side(held); e != net_exit_done) return e;
  net_step_done();
  for (const Outgoing& out : outgoing) {
    LinkMarks& marks = held.side.links[out.link->address];
    std::string error;
    switch (
        send_to_link(*out.link, base, config.self, out.name, encode_exchange(out.file), error)) {
      case SendStatus::sent:
        net_step_done();
        note_sent(marks, out.file.header, when);
        net_log(base + ": export " + out.name + " to " + ftn_address_text(out.link->address) +
                ": " + std::to_string(out.file.entries.size()) +
                (out.file.header.full ? " entries (all)" : " entries"));
        break;
      case SendStatus::busy:
        net_log(base + ": " + ftn_address_text(out.link->address) +
                " is busy (.bsy); the next export carries the same entries");
        result = worse_exit(result, net_exit_refused);
        break;
      case SendStatus::failed:
        net_log(base + ": " + ftn_address_text(out.link->address) + ": " + error);
        result = worse_exit(result, net_exit_io);
        break;
    }
  }
  if (NetExit e = commit_side(held); e != net_exit_done) return e;
  net_step_done();
  net_log(base + ": " + std::to_string(signed_entries) + " entries newly signed");
  return result;
}

}  // namespace

NetExit run_export(const NetConfig& config, const std::string& data_dir, std::time_t now) {
  SecretKey key;
  std::string error;
  if (!read_key_file(config.key_file, key, error)) {
    net_log(error);
    return net_exit_config;
  }
  NetExit result = net_exit_done;
  for (const std::string& base : config.bases) {
    result = worse_exit(result, export_base(config, data_dir, base, key, now));
  }
  return result;
}
