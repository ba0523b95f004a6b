// Import: the exchange files the mailer received are checked (checksum,
// network, base, a sender among the links, every entry's signature) and
// merged into the side file; then the booth file gets the network's new
// questions and the closings. All of it while holding the booth file, so a
// door's vote is never lost: the door reads its record afresh in its own hold.
#include <cstdio>
#include <map>

#include "net/exchange_file.h"
#include "net/file_bytes.h"
#include "net/local_identity.h"
#include "net/mailer.h"
#include "net/merge.h"
#include "net/net_base.h"
#include "net/net_commands.h"
#include "net/net_log.h"
#include "common/step_seam.h"
#include "net/signing.h"

namespace {

struct Inbound {
  std::string path;
  ExchangeFile file;
  bool good = false;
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
    in.good = true;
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

// Brings the held booth file up to the merged state. Returns false when a
// write failed.
bool apply_to_booth(HeldBase& held, const FtnAddress& self, const std::string& base, int& waiting) {
  for (const auto& [id, question] : held.side.poll.questions) {
    const PollEntry* origin = question.origin_entry();
    if (id.origin == self || !origin) continue;
    LocalPlace& place = held.side.places[id];
    const int n = record_of(held.records, question);
    if (origin->closed) {
      if (n >= 0 && !flag_set(held.records[static_cast<std::size_t>(n)].deleted)) {
        BoothRecord& r = held.records[static_cast<std::size_t>(n)];
        r.deleted = 1;  // the next PACK drops it, and its marks
        if (!write_held_booth(held.booth, n, r)) return false;
        net_step_done();
        net_log(base + ": closed " + question_id_text(id) + " " + origin->text->question);
      }
      place = LocalPlace::dismissed;
      continue;
    }
    if (n >= 0) {
      BoothRecord& r = held.records[static_cast<std::size_t>(n)];
      place = LocalPlace::placed;
      // A caller's own answer on the origin reaches the others as a longer list.
      if (!flag_set(r.deleted) && text_extends(question_text_of(r), *origin->text) &&
          static_cast<std::size_t>(r.answer_count) < origin->text->answers.size()) {
        for (std::size_t k = static_cast<std::size_t>(r.answer_count);
             k < origin->text->answers.size(); ++k) {
          set_field_text(r.answers[k], origin->text->answers[k]);
          r.votes[k] = 0;
        }
        r.answer_count = static_cast<std::int16_t>(origin->text->answers.size());
        if (!write_held_booth(held.booth, n, r)) return false;
        net_step_done();
      }
      continue;
    }
    if (place == LocalPlace::placed || place == LocalPlace::dismissed) {
      place = LocalPlace::dismissed;  // the sysop removed it here: it stays away
      continue;
    }
    if (static_cast<int>(held.records.size()) >= MaxBoothRecords) {
      place = LocalPlace::waiting;
      ++waiting;
      continue;
    }
    const BoothRecord r = record_of_text(*origin->text);
    const int at = static_cast<int>(held.records.size());
    if (!write_held_booth(held.booth, at, r)) return false;
    net_step_done();
    held.records.push_back(r);
    place = LocalPlace::placed;
    net_log(base + ": new network question " + question_id_text(id) + " " + origin->text->question);
  }
  return dos_flush(held.booth);
}

NetExit import_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                    std::vector<Inbound>& files, std::time_t now) {
  HeldBase held;
  if (NetExit e = hold_base(config, data_dir, base, held); e != net_exit_done) return e;
  NetExit result = net_exit_done;
  MergeRules rules;
  rules.self = config.self;
  rules.check_signature = [&](const PollEntry& e) {
    return check_entry_signature(config.network, e, config.members);
  };
  for (Inbound& in : files) {
    if (in.file.base != base) continue;
    std::map<MergeVerdict, int> verdicts;
    for (const PollEntry& entry : in.file.entries) {
      const MergeVerdict v = merge_entry(held.side.poll, entry, rules);
      ++verdicts[v];
      if (merge_rejected(v)) {
        net_log(file_name_of(in.path) + ": refused the entry of " + ftn_address_text(entry.system) +
                " for " + question_id_text(entry.id) + ": " + merge_verdict_text(v));
        result = worse_exit(result, net_exit_refused);
      }
    }
    held.side.heard[in.file.sender] = static_cast<std::uint64_t>(now);
    std::string summary;
    for (const auto& [v, count] : verdicts) {
      summary +=
          (summary.empty() ? "" : ", ") + std::to_string(count) + " " + merge_verdict_text(v);
    }
    net_log(base + ": import " + file_name_of(in.path) + " from " +
            ftn_address_text(in.file.sender) + ": " + (summary.empty() ? "empty" : summary));
  }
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
