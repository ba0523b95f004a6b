// Test support: members with real key pairs, and their signed entries.
#pragma once

#include <sodium.h>

#include <map>
#include <string>
#include <utility>

#include "net/signing.h"

constexpr char TestNetwork[] = "testpolls";
constexpr char TestBase[] = "NETVOTE";

inline FtnAddress test_address(std::uint16_t node) {
  return *parse_ftn_address("2:1/" + std::to_string(node) + "@testnet");
}

struct TestMembers {
  std::map<FtnAddress, PublicKey> public_keys;
  std::map<FtnAddress, SecretKey> secret_keys;

  explicit TestMembers(std::initializer_list<std::uint16_t> nodes) {
    if (sodium_init() < 0) return;
    for (std::uint16_t node : nodes) {
      const FtnAddress a = test_address(node);
      crypto_sign_keypair(public_keys[a].data(), secret_keys[a].bytes.data());
    }
  }

  /// An entry of `system` on question `serial` of `origin`, signed by `system`.
  PollEntry entry(std::uint16_t origin, std::uint32_t serial, std::uint16_t system,
                  std::uint64_t version, const std::vector<std::uint32_t>& counts,
                  bool closed = false, std::vector<std::string> answers = {"Yes", "No"}) const {
    PollEntry e;
    e.id = {test_address(origin), serial};
    e.system = test_address(system);
    e.version = version;
    e.counts = counts;
    for (std::uint32_t c : counts) e.total += c;
    e.closed = closed;
    if (origin == system) {
      e.text = QuestionText{
          "Question " + std::to_string(serial), std::move(answers), "Creator", 1000, true, false};
    }
    if (closed) e = closing_form(e);
    sign(e);
    return e;
  }

  /// Signs `e` again after a change, with its system's key.
  void sign(PollEntry& e) const { sign_entry(TestNetwork, TestBase, e, secret_keys.at(e.system)); }

  /// A closing as the origin sends it: the question's id and version only.
  PollEntry closing_form(PollEntry e) const {
    if (!e.closed) return e;
    e.text.reset();
    e.counts.clear();
    e.total = 0;
    sign(e);
    return e;
  }

  MergeRules rules() const {
    MergeRules r;
    r.check_signature = [this](const PollEntry& e) {
      return check_entry_signature(TestNetwork, TestBase, e, public_keys);
    };
    return r;
  }
};
