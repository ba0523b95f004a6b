// What one system knows of each link's exchange, and the decisions taken
// from it: which of this system's changes a link still lacks, when it is
// told that it lacks some of its own, and when a file goes to it at all.
// Pure: the export, the import and the protocol's model in the tests share
// these functions, so that what the model proves is what the programs do.
//
// Changes are counted by each system in its own numbers. A file covers the
// sender's changes (from, to]; the receiver holds a link's changes without a
// gap up to `received`, and says so in every file it sends back (the
// acknowledgement). A file that starts above what is held tells of a lost
// one: the answer says how far it got, and the sender sends the rest again.
// A file with entries is answered, with an acknowledgement alone when there
// is nothing else to send; a sender that sent entries and heard nothing
// sends what is not acknowledged once more, so that a lost file heals within
// two rounds even in a quiet network.
#pragma once

#include <cstdint>

/// The routing part of an exchange file, covered by its sender's signature.
struct ExchangeHeader {
  std::uint32_t incarnation = 0;  // the sender's: its counts belong to it
  bool full = false;              // the file carries the sender's whole state
  bool fresh = false;             // the sender begun afresh: it asks for everything
  std::uint64_t changes_from = 0;
  std::uint64_t changes_to = 0;
  std::uint64_t received = 0;  // the receiver's changes the sender holds without a gap
};

struct LinkMarks {
  std::uint64_t sent = 0;         // this system's changes the link has been sent
  std::uint64_t acked = 0;        // of them, what the link said it holds
  std::uint64_t last_full = 0;    // when it was last sent everything (0: to do)
  std::uint64_t received = 0;     // its changes received here without a gap
  std::uint32_t incarnation = 0;  // the link's, that `received` counts in
  bool owe = false;               // it sent entries or skipped some: it is owed an answer
  bool whole = false;             // it sent its whole past since the side file was begun afresh
  std::uint64_t resent = 0;       // changes up to here went twice without an acknowledgement

  bool operator==(const LinkMarks&) const = default;
};

/// The most of its changes a system is taken to have lost when a link holds
/// more of them than it counts (its files put back from an older copy).
constexpr std::uint64_t MaxCountsLost = 1ull << 32;

/// How often each link is sent the whole state rather than what changed.
constexpr std::uint64_t FullStateSeconds = 7ull * 24 * 60 * 60;

/// Takes the header of a file from the link. `changes` is this system's
/// count: when the link holds more of it than this system ever counted (its
/// files were put back from an older copy) the count moves past it, and the
/// link is sent everything. `with_entries`: the file carried some.
void note_incoming(LinkMarks& marks, const ExchangeHeader& header, bool with_entries,
                   std::uint64_t& changes);

/// True when the file gives a system begun afresh its past back: the whole
/// state of a link that has its own past, or of one that holds nothing (a
/// network whose systems are all new). A link begun afresh itself that holds
/// something (restored) holds an older past, not necessarily this system's.
bool whole_past(const ExchangeHeader& header, bool with_entries);

/// What goes to the link at an export.
struct OutgoingPlan {
  bool full = false;
  std::uint64_t from = 0;  // entries changed after this go; all when full
};

OutgoingPlan plan_outgoing(const LinkMarks& marks, std::uint64_t now);

/// True when a file goes at all: entries, the whole state, or an answer owed.
bool worth_sending(const LinkMarks& marks, const OutgoingPlan& plan, bool with_entries);

/// An entry changed here at `changed`, taken from `from_link` (or signed here:
/// false), goes to the link in the plan. Never back to the link it came from
/// but with the whole state.
bool entry_goes(const OutgoingPlan& plan, std::uint64_t changed, bool from_this_link);

/// The header of the file in the plan, this system's count at `changes`.
ExchangeHeader outgoing_header(const LinkMarks& marks, const OutgoingPlan& plan,
                               std::uint32_t incarnation, bool fresh, std::uint64_t changes);

/// Notes a file that left for the link.
void note_sent(LinkMarks& marks, const ExchangeHeader& header, std::uint64_t now);
