// Export: this system's entries are brought up to its booth file (new
// questions of its callers get the next serial, changed counts a new
// version, deleted questions of its own a closing), signed, and the whole
// merged state goes to every link. Nothing of the voter file is read: only
// the questions and their counts leave the system.
#include <algorithm>

#include "net/exchange_file.h"
#include "net/local_identity.h"
#include "net/mailer.h"
#include "net/net_base.h"
#include "net/net_commands.h"
#include "net/net_log.h"
#include "common/step_seam.h"
#include "net/signing.h"

namespace {

void count_into(const BoothRecord& record, std::size_t answers, PollEntry& entry) {
  entry.counts.assign(answers, 0);
  for (std::size_t k = 0; k < answers && k < static_cast<std::size_t>(record.answer_count); ++k) {
    entry.counts[k] = static_cast<std::uint32_t>(std::max<std::int16_t>(record.votes[k], 0));
  }
  entry.total = static_cast<std::uint32_t>(std::max<std::int16_t>(record.total_votes, 0));
}

// The new form of this system's entry of `question`, or nothing when this
// system has nothing (more) to say about it.
std::optional<PollEntry> own_entry(const NetQuestion& question, const FtnAddress& self,
                                   const std::vector<BoothRecord>& records) {
  auto held = question.entries.find(self);
  const PollEntry* old = held == question.entries.end() ? nullptr : &held->second;
  const int n = record_of(records, question);
  const BoothRecord* record = n < 0 ? nullptr : &records[static_cast<std::size_t>(n)];
  PollEntry entry = old ? *old : PollEntry{};
  entry.id = question.id;
  entry.system = self;
  if (question.id.origin == self) {
    if (entry.closed) return entry;
    if (!record || flag_set(record->deleted)) {
      entry.closed = true;  // deleted here; the others drop it at their next PACK
      return entry;
    }
    QuestionText text = question_text_of(*record);
    if (text_extends(*entry.text, text)) entry.text = text;  // a caller's own answer
    count_into(*record, entry.text->answers.size(), entry);
    return entry;
  }
  if (!record || flag_set(record->deleted)) return old ? std::optional(entry) : std::nullopt;
  count_into(*record, static_cast<std::size_t>(record->answer_count), entry);
  if (!old && entry.total == 0) return std::nullopt;
  return entry;
}

// New questions of this system's callers (and every question of a base that
// was not networked before) become network questions originating here.
void adopt_new_questions(HeldBase& held, const FtnAddress& self) {
  for (const BoothRecord& record : held.records) {
    if (flag_set(record.deleted) || find_net_question(held.side.poll, record)) continue;
    PollEntry origin;
    origin.id = {self, held.side.next_serial++};
    origin.system = self;
    origin.text = question_text_of(record);
    NetQuestion& question = held.side.poll.questions[origin.id];
    question.id = origin.id;
    question.entries[self] = origin;  // version 0: signed below
  }
}

NetExit export_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                    const SecretKey& key, std::time_t now) {
  std::vector<std::uint8_t> bytes;
  std::string name;
  {
    HeldBase held;
    if (NetExit e = hold_base(config, data_dir, base, held); e != net_exit_done) return e;
    adopt_new_questions(held, config.self);
    int signed_entries = 0;
    for (auto& [id, question] : held.side.poll.questions) {
      std::optional<PollEntry> entry = own_entry(question, config.self, held.records);
      if (!entry) continue;
      auto old = question.entries.find(config.self);
      if (old != question.entries.end() && old->second.version != 0) {
        PollEntry same = *entry;
        same.version = old->second.version;
        same.signature = old->second.signature;
        if (same == old->second) continue;
      }
      const std::uint64_t previous = old == question.entries.end() ? 0 : old->second.version;
      // Seconds since 1970 when the clock is ahead of the last version, so that a
      // side file restored from a backup still gives versions the others take.
      entry->version = std::max<std::uint64_t>(previous + 1, static_cast<std::uint64_t>(now));
      sign_entry(config.network, *entry, key);
      question.entries[config.self] = *entry;
      ++signed_entries;
    }
    ++held.side.exports;
    ExchangeFile file;
    file.network = config.network;
    file.base = base;
    file.sender = config.self;
    file.written = static_cast<std::uint64_t>(now);
    for (const auto& [id, question] : held.side.poll.questions) {
      for (const auto& [system, entry] : question.entries) file.entries.push_back(entry);
    }
    if (file.entries.size() > MaxExchangeEntries) {
      net_log(base + ": more entries than one exchange file carries; nothing sent");
      return net_exit_io;
    }
    if (NetExit e = commit_side(held); e != net_exit_done) return e;
    net_step_done();
    bytes = encode_exchange(file);
    name = exchange_file_name(base, config.self, held.side.exports);
    net_log(base + ": export " + name + ": " + std::to_string(file.entries.size()) + " entries, " +
            std::to_string(signed_entries) + " of them newly signed");
  }
  NetExit result = net_exit_done;
  for (const NetLink& link : config.links) {
    std::string error;
    switch (send_to_link(link, base, config.self, name, bytes, error)) {
      case SendStatus::sent:
        net_step_done();
        break;
      case SendStatus::busy:
        net_log(base + ": " + ftn_address_text(link.address) +
                " is busy (.bsy); the next export carries the same state");
        result = worse_exit(result, net_exit_refused);
        break;
      case SendStatus::failed:
        net_log(base + ": " + ftn_address_text(link.address) + ": " + error);
        result = worse_exit(result, net_exit_io);
        break;
    }
  }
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
