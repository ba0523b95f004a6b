// Test support: a star of systems in one process, the hub (system 0) linked
// to every leaf by file boxes that are the other's inbound, so that a round
// is what a poll schedule does: the leaves export, the hub imports and
// exports, the leaves import.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "net/booth_hold.h"
#include "net/door_view.h"
#include "net/exchange_file.h"
#include "net/file_bytes.h"
#include "net/net_commands.h"
#include "net/side_file.h"
#include "net/signing.h"
#include "platform/testing/temp_dir.h"

inline BoothRecord booth(const std::string& question, std::uint32_t created, std::int16_t yes = 0,
                         const std::string& creator = "Creator") {
  BoothRecord r;
  set_field_text(r.question, question);
  set_field_text(r.answers[0], "Yes");
  set_field_text(r.answers[1], "No");
  r.answer_count = 2;
  r.votes[0] = yes;
  r.total_votes = yes;
  set_field_text(r.creator, creator);
  r.created = created;
  return r;
}

struct StarNetwork {
  TestTempDir dir;
  std::vector<NetConfig> systems;
  std::vector<std::string> data;
  std::time_t now = 1800000000;
  std::set<std::string> names_seen;  // every exchange file name placed, by receiver
  std::size_t bytes_last_round = 0;

  explicit StarNetwork(int count) {
    for (int i = 0; i < count; ++i) {
      NetConfig c;
      c.network = "testpolls";
      c.self = *parse_ftn_address("2:1/" + std::to_string(i + 1) + "@testnet");
      c.bases = {"NETVOTE"};
      c.inbound = dir / ("in" + std::to_string(i));
      c.key_file = dir / ("key" + std::to_string(i));
      c.log_file = "";
      std::filesystem::create_directories(c.inbound);
      data.push_back(dir / ("data" + std::to_string(i)));
      std::filesystem::create_directories(data.back());
      systems.push_back(c);
    }
    for (int i = 1; i < count; ++i) {
      systems[0].links.push_back({systems[i].self, NetLink::Kind::filebox, systems[i].inbound});
      systems[i].links.push_back({systems[0].self, NetLink::Kind::filebox, systems[0].inbound});
    }
    std::map<FtnAddress, PublicKey> keys;
    for (NetConfig& c : systems) {
      PublicKey key;
      std::string error;
      EXPECT_EQ(make_key_file(c.key_file, key, error), KeyMade::made) << error;
      keys[c.self] = key;
    }
    for (NetConfig& c : systems) c.members = keys;
    // Every side file is begun afresh and signs nothing until a link sent it
    // everything: the network's first round, before any booth file.
    round();
  }

  std::string booth_path(int i) const { return data[static_cast<std::size_t>(i)] + "/NETVOTE.QST"; }

  void write_booths(int i, const std::vector<BoothRecord>& records) {
    std::filesystem::remove(booth_path(i));
    DosFile f;
    ASSERT_EQ(hold_booth_file(booth_path(i), f), DosStatus::ok);
    for (std::size_t n = 0; n < records.size(); ++n)
      write_held_booth(f, static_cast<int>(n), records[n]);
    dos_close(f);
  }

  std::vector<BoothRecord> read_booths(int i) {
    DosFile f;
    std::vector<BoothRecord> records;
    EXPECT_EQ(hold_booth_file(booth_path(i), f), DosStatus::ok);
    read_held_booths(f, records);
    dos_close(f);
    return records;
  }

  /// A caller of system i adds `record`.
  void add_record(int i, const BoothRecord& record) {
    std::vector<BoothRecord> records = read_booths(i);
    records.push_back(record);
    write_booths(i, records);
  }

  /// Record `n` of system i as if `yes` callers there had voted "Yes".
  void set_yes(int i, std::size_t n, std::int16_t yes) {
    std::vector<BoothRecord> records = read_booths(i);
    records.at(n).votes[0] = yes;
    records.at(n).total_votes = yes;
    write_booths(i, records);
  }

  std::set<std::string> inbound_names(int i) {
    std::set<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(systems[static_cast<std::size_t>(i)].inbound))
      names.insert(e.path().filename().string());
    return names;
  }

  // Exports system i; every name it places is new to its receivers.
  NetExit export_from(int i) {
    std::vector<std::set<std::string>> before;
    for (std::size_t k = 0; k < systems.size(); ++k)
      before.push_back(inbound_names(static_cast<int>(k)));
    const NetExit e =
        run_export(systems[static_cast<std::size_t>(i)], data[static_cast<std::size_t>(i)], now);
    for (std::size_t k = 0; k < systems.size(); ++k) {
      for (const std::string& name : inbound_names(static_cast<int>(k))) {
        if (before[k].count(name)) continue;
        EXPECT_TRUE(names_seen.insert(std::to_string(k) + "/" + name).second)
            << "an exchange file name came again: " << name;
        bytes_last_round += std::filesystem::file_size(systems[k].inbound + "/" + name);
      }
    }
    return e;
  }

  NetExit import_at(int i) {
    return run_import(systems[static_cast<std::size_t>(i)], data[static_cast<std::size_t>(i)], now);
  }

  /// One round; every command must end `expected` (done unless told), or,
  /// with `any`, one of done and refused (something waits for room).
  void round(NetExit expected = net_exit_done, bool any = false) {
    bytes_last_round = 0;
    ++now;
    auto ended = [&](NetExit e) {
      if (any) {
        EXPECT_TRUE(e == net_exit_done || e == net_exit_refused) << e;
      } else {
        EXPECT_EQ(e, expected);
      }
    };
    for (std::size_t i = 1; i < systems.size(); ++i) ended(export_from(static_cast<int>(i)));
    ended(import_at(0));
    ended(export_from(0));
    for (std::size_t i = 1; i < systems.size(); ++i) ended(import_at(static_cast<int>(i)));
  }

  /// The record of system i holding `question`, or null.
  std::optional<BoothRecord> record(int i, const std::string& question, bool deleted = false) {
    for (const BoothRecord& r : read_booths(i)) {
      if (field_text(r.question) == question && flag_set(r.deleted) == deleted) return r;
    }
    return std::nullopt;
  }

  /// Votes for "Yes" on `question` as system i's door shows them.
  int shown_yes(int i, const std::string& question) {
    auto r = record(i, question);
    if (!r) return -1;
    return network_totals(data[static_cast<std::size_t>(i)], "NETVOTE", *r).votes[0];
  }

  SideState side(int i) {
    SideState s;
    EXPECT_EQ(read_side_file(side_file_path(data[static_cast<std::size_t>(i)], "NETVOTE"), s),
              SideStatus::ok);
    return s;
  }

  /// The ids of the questions originating at system i that i holds.
  std::set<QuestionId> own_ids(int i) {
    std::set<QuestionId> ids;
    for (const auto& [id, q] : side(i).poll.questions) {
      if (id.origin == systems[static_cast<std::size_t>(i)].self) ids.insert(id);
    }
    return ids;
  }

  /// Places a file of `entries` from system `sender` in the hub's inbound, as
  /// a dishonest member's own program would send it.
  void send_to_hub(int sender, const std::vector<PollEntry>& entries) {
    ExchangeFile file;
    file.network = "testpolls";
    file.base = "NETVOTE";
    file.sender = systems[static_cast<std::size_t>(sender)].self;
    file.receiver = systems[0].self;
    file.written = static_cast<std::uint64_t>(now);
    file.entries = entries;
    SecretKey key;
    std::string error;
    ASSERT_TRUE(read_key_file(systems[static_cast<std::size_t>(sender)].key_file, key, error));
    sign_exchange(file, key);
    ASSERT_TRUE(
        write_file_atomically(systems[0].inbound + "/forged-" + std::to_string(now) + ".tnx",
                              encode_exchange(file), error))
        << error;
  }

  void sign_as(int system, PollEntry& e) {
    SecretKey key;
    std::string error;
    ASSERT_TRUE(read_key_file(systems[static_cast<std::size_t>(system)].key_file, key, error));
    sign_entry("testpolls", "NETVOTE", e, key);
  }
};
