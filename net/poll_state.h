// The network state of one networked base, as plain records: every question
// known to the network and, per question, the latest entry of each system.
//
// A question's global identity is its origin system's address and a serial
// the origin gave it: the high 32 bits name the side file that gave it (a
// number drawn when the side file is begun, so that a reinstalled system
// never gives an id again), the low 32 bits count within it. Each system
// writes only its own entry of a question (a version number and its own
// counts) and signs it; the origin's entry also carries the question itself,
// and the origin alone closes the question, with an entry that carries only
// that.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/ftn_address.h"

struct QuestionId {
  FtnAddress origin;
  std::uint64_t serial = 0;

  auto operator<=>(const QuestionId&) const = default;
};

inline std::uint32_t serial_incarnation(std::uint64_t serial) {
  return static_cast<std::uint32_t>(serial >> 32);
}
inline std::uint32_t serial_number(std::uint64_t serial) {
  return static_cast<std::uint32_t>(serial);
}
inline std::uint64_t make_serial(std::uint32_t incarnation, std::uint32_t number) {
  return (static_cast<std::uint64_t>(incarnation) << 32) | number;
}

/// A question as its origin sent it.
struct QuestionText {
  std::string question;              // at most 70 characters
  std::vector<std::string> answers;  // 1..15, each at most 30 characters
  std::string creator;               // at most 35 characters
  std::uint32_t created = 0;
  bool allow_add = false;
  bool mandatory = false;

  bool operator==(const QuestionText&) const = default;
};

constexpr std::size_t SignatureSize = 64;
using Signature = std::array<std::uint8_t, SignatureSize>;

/// One system's entry of one question.
struct PollEntry {
  QuestionId id;
  FtnAddress system;  // who wrote and signed the entry
  std::uint64_t version = 0;
  std::vector<std::uint32_t> counts;  // the system's own votes per answer
  std::uint32_t total = 0;            // the system's own total_votes
  bool closed = false;                // origin only: no counts, no text
  std::optional<QuestionText> text;   // origin only, on every open entry
  // Others only: the creation time of the record the system placed for the
  // question (its own key), so that it can prove the record its own after
  // losing its side file.
  std::optional<std::uint32_t> placed;
  // Origin only, on a closing: the origin gave up every serial from the id's
  // up to this one (closed, and pruned after the grace), so that what was
  // given up travels, signed by the only system that may say so.
  std::optional<std::uint64_t> through;
  Signature signature{};

  bool operator==(const PollEntry&) const = default;
};

struct NetQuestion {
  QuestionId id;
  std::map<FtnAddress, PollEntry> entries;  // by system; a closed question holds its closing only
  // When each entry was taken here, in this system's count of changes: what
  // a link has not been sent yet. Bookkeeping, not part of the state.
  std::map<FtnAddress, std::uint64_t> changed;
  // The link each entry was taken from (none: signed here), so that it is
  // not sent back there. Bookkeeping too.
  std::map<FtnAddress, FtnAddress> came_from;

  /// The origin's entry, when it has arrived.
  const PollEntry* origin_entry() const {
    auto it = entries.find(id.origin);
    return it == entries.end() ? nullptr : &it->second;
  }
  bool closed() const {
    const PollEntry* o = origin_entry();
    return o && o->closed;
  }
};

struct PollState {
  std::map<QuestionId, NetQuestion> questions;

  bool operator==(const PollState& other) const;
};

/// "2:1/2@net#3fa2c1d0-17", for logs and the status listing.
std::string question_id_text(const QuestionId& id);
