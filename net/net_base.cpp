/*
 * Opens one base for work: holds its booth file, reads the records, loads the side file and brings
 * the side state into line with the records. hold_base does this in that order and returns at the
 * first failure with a line in the log. Its corrections to the side state stay in memory until
 * commit_side writes them. record_of and add_held_record use the key index hold_base builds, whose
 * positions hold only while records are appended and not moved.
 */
#include "net/net_base.h"

#include <cerrno>
#include <cstdio>

#include "net/local_identity.h"
#include "net/net_log.h"
#include "platform/dos_path.h"
#include "platform/dos_reason.h"

// Relies on the NetExit values rising with severity; a new code has to be placed accordingly.
NetExit worse_exit(NetExit a, NetExit b) {
  return a > b ? a : b;
}

NetExit hold_base(const NetConfig& config, const std::string& data_dir, const std::string& base,
                  HeldBase& held) {
  held.booth_path = dos_resolve_path(data_dir + "/" + base + ".QST");
  held.side_path = side_file_path(data_dir, base);
  const DosStatus opened =
      hold_booth_file(held.booth_path, held.booth, BoothHoldLimitSeconds,
                      [&](const std::string& line) { net_log(base + ": " + line); });
  if (opened == DosStatus::access_denied) {
    net_log(base + ": the booth file stays held by another program; try again later");
    return net_exit_held;
  }
  if (opened != DosStatus::ok) {
    // Saved at once, since building the text or writing the log could overwrite errno.
    const int error = errno;
    const std::string line = base + ": " + dos_failure_text("open", held.booth_path, opened, error);
    net_log(line);
    return net_exit_io;
  }
  if (!read_held_booths(held.booth, held.records)) {
    net_log(base + ": cannot read " + held.booth_path);
    return net_exit_io;
  }
  for (std::size_t n = 0; n < held.records.size(); ++n) {
    // emplace keeps the first position when two records have the same key.
    held.record_at.emplace(key_of(held.records[n]), static_cast<int>(n));
  }
  const SideStatus side = read_side_file(held.side_path, held.side);
  if (side == SideStatus::not_found || side == SideStatus::old_format) {
    if (side == SideStatus::old_format) {
      net_log(base + ": " + held.side_path +
              " is of an earlier format; begun afresh, the network brings its state back");
    }
    held.side = new_side_state(config.self);
  } else if (side != SideStatus::ok) {
    net_log(base + ": " + held.side_path + " is " + side_status_text(side) +
            "; restore it from a backup (nothing changed)");
    return net_exit_io;
  } else if (held.side.self != config.self) {
    net_log(base + ": " + held.side_path + " belongs to " + ftn_address_text(held.side.self) +
            ", not to this system's address " + ftn_address_text(config.self));
    return net_exit_config;
  }
  // An import stopped between its side file and its appends: the records it
  // had not written yet are placed again, never taken for removed ones.
  for (auto& [id, local] : held.side.places) {
    // All three must hold. A place whose record is gone but whose key is not in `placing` stays as
    // it is, because that record was removed and must not come back.
    if (in_booth(local.place) && held.side.placing.count(local.key) &&
        !held.record_at.count(local.key)) {
      local = {};
    }
  }
  // Cleared only after the loop above has read it.
  held.side.placing.clear();
  std::erase_if(held.side.unproven,
                [&](const LocalKey& key) { return !held.record_at.count(key); });
  if (held.side.fresh && !held.side.baseline) {
    std::vector<std::pair<LocalKey, std::vector<std::uint32_t>>> records;
    for (const BoothRecord& r : held.records) {
      if (flag_set(r.deleted)) continue;
      std::vector<std::uint32_t> counts;
      // A negative vote count is taken as 0; converted directly, -1 would become 4294967295. The
      // MaxAnswers bound holds even if the record's answer_count is larger.
      for (int k = 0; k < r.answer_count && k < MaxAnswers; ++k)
        counts.push_back(static_cast<std::uint32_t>(std::max<std::int16_t>(r.votes[k], 0)));
      records.emplace_back(key_of(r), std::move(counts));
    }
    take_baseline(held.side, records);
  }
  return net_exit_done;
}

NetExit commit_side(HeldBase& held) {
  std::string error;
  if (!write_side_file(held.side_path, held.side, error)) {
    net_log(error);
    return net_exit_io;
  }
  return net_exit_done;
}

int record_of(const HeldBase& held, const QuestionId& id) {
  auto local = held.side.places.find(id);
  if (local == held.side.places.end() || !in_booth(local->second.place)) return -1;
  auto at = held.record_at.find(local->second.key);
  return at == held.record_at.end() ? -1 : at->second;
}

void add_held_record(HeldBase& held, const BoothRecord& record) {
  // The index is taken before the append: with 3 records held, the new one gets position 3.
  held.record_at.emplace(key_of(record), static_cast<int>(held.records.size()));
  held.records.push_back(record);
}
