// The side file BASE.NET in the data directory: the verified, merged network
// state of one networked base, and which booth record this system placed or
// adopted for which question id. Written only by tallynet while it holds the
// booth file's lock, always whole (written beside and renamed into place);
// the door only reads it. It goes into the pair's backups.
//
//   8 bytes "TALLYSID", u16 format version (3; 2 is read: no acknowledgements, links
//   of entries or unproven records), address self,
//   u32 incarnation, u32 next number, u64 exports so far, u64 changes so far,
//   u8 flags (1: begun afresh, no whole state heard since; 2: its booth
//   file's counts taken),
//   u32 n, n x (address sender, u64 time of its last file read),
//   u32 l, l x (address link, u64 changes it was sent, u64 time of its last full
//              state, u64 its changes received without a gap, u64 of the changes
//              sent what it acknowledged, u32 its incarnation, u64 the changes
//              sent twice unacknowledged, u8 flags: 1 it is owed an answer,
//              2 it sent its whole past since the side file was begun afresh),
//   u32 m, m x (question, u8 place, text question, text creator, u32 created),
//   u32 k, k x (entry (entry_codec.h), u64 change it came with, u8 1: taken
//              from a link, then address link),
//   u32 c, c x (question, u64 when its closing was first held here),
//   u32 r, r x (address origin, u64 first serial, u64 last serial),
//   u32 u, u x (text question, text creator, u32 created): records whose
//              question id is not known, kept local until it is proven,
//   u32 a, a x (text question, text creator, u32 created): records an import
//              is appending (mapped already; written after the side file),
//   u32 b, b x (text question, text creator, u32 created, u8 n, u32 counts[n]):
//              each record's counts at the first look after a RESTORE,
//   u32 g, g x (entry, u64 change it came with, u8 1: taken from a link, then
//              address link): ranges of serials their origins gave up,
//   u32 CRC-32 of every byte before it
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/link_marks.h"
#include "net/poll_state.h"

/// What this system did with a question.
enum class LocalPlace : std::uint8_t {
  none = 0,         // not handled yet
  placed = 1,       // in the booth file: appended here, or this system's own
  waiting = 2,      // no room in the booth file yet
  dismissed = 3,    // closed, or removed here by the sysop: never appended again
  provisional = 4,  // own, adopted before the side file heard the network: the
                    // network's question of that record takes it back
};

inline bool in_booth(LocalPlace place) {
  return place == LocalPlace::placed || place == LocalPlace::provisional;
}

/// How a booth record is told from another: what the door itself compares.
struct LocalKey {
  std::string question;
  std::string creator;
  std::uint32_t created = 0;

  auto operator<=>(const LocalKey&) const = default;
};

struct LocalQuestion {
  LocalPlace place = LocalPlace::none;
  LocalKey key;  // the record's, when placed

  bool operator==(const LocalQuestion&) const = default;
};

/// Serials of one origin given up here, as closed ranges.
using SerialRanges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

/// A range of serials its origin gave up (a closing with `through`).
struct GivenUp {
  PollEntry entry;
  std::uint64_t changed = 0;            // in this system's count of changes
  std::optional<FtnAddress> came_from;  // the link that brought it (none: signed here)

  bool operator==(const GivenUp&) const = default;
};

struct SideState {
  FtnAddress self;
  std::uint32_t incarnation = 0;  // high half of this side file's serials
  std::uint32_t next_number = 1;
  std::uint64_t exports = 0;
  std::uint64_t changes = 0;                  // entries taken or signed here, counted
  bool fresh = false;                         // begun without the past, and no file heard since
  std::map<FtnAddress, std::uint64_t> heard;  // sender -> when its last file was read
  std::map<FtnAddress, LinkMarks> links;
  std::map<QuestionId, LocalQuestion> places;
  PollState poll;
  std::map<QuestionId, std::uint64_t> closed_at;  // when each closing was first held here
  std::map<FtnAddress, SerialRanges> retired;     // closed questions pruned after the grace
  std::set<LocalKey> unproven;                    // records kept local: their id is not known
  std::set<LocalKey> placing;  // appended after this file was written: a record missing is not
                               // one the sysop removed, but one never written
  // Begun afresh over a booth file it was taken with (RESTORE): this
  // system's own counts per question that the booth file held at the first
  // look, so that what left after the backup comes back once, on top.
  bool baseline = false;
  std::map<LocalKey, std::vector<std::uint32_t>> booth_held;
  // Ranges of serials their origins gave up, as each origin signed them, by
  // origin and first serial: they travel with the state, and nothing of them
  // is taken again anywhere.
  std::map<QuestionId, GivenUp> given_up;
};

/// At the first hold of a side file begun afresh: what the booth file holds
/// of each of its records (`records`: key and counts).
void take_baseline(SideState& side,
                   const std::vector<std::pair<LocalKey, std::vector<std::uint32_t>>>& records);

/// A record's counts brought up to this system's own entry `after`, come
/// back newer from the network (the side file went back): while begun
/// afresh over a booth file of the same past (RESTORE), what left beyond what
/// the booth file held at the first look comes on top, once; else the booth
/// file is ahead of its side file and keeps the greater of each count.
void bring_up_counts(SideState& side, const LocalKey& key, std::int16_t* votes, std::size_t answers,
                     const PollEntry& after);

/// A link sent its whole past: the side file signs again.
void end_fresh(SideState& side);

/// Once every link (of `links`) sent its whole past: the records of the
/// first look that no id took and that read like another system's question
/// stay local until proven; the others may become this system's questions.
/// Until then none of them is adopted (a dishonest or lagging link's whole
/// state may lack the question a record is).
void settle_baseline(SideState& side, const std::vector<FtnAddress>& links);

enum class SideStatus { ok, not_found, old_format, damaged, io_error };

const char* side_status_text(SideStatus status);

/// What the reader accepts; the writer refuses to write more.
constexpr std::size_t MaxSideFileSize = 64u << 20;
constexpr std::uint32_t MaxSideItems = 1u << 22;

/// "<data_dir>/<BASE>.NET", found without regard to letter case.
std::string side_file_path(const std::string& data_dir, const std::string& base);

/// A fresh, empty side state of `self`, with a newly drawn incarnation.
SideState new_side_state(const FtnAddress& self);

/// A number for a new incarnation: random, never 0.
std::uint32_t draw_incarnation();

std::vector<std::uint8_t> encode_side(const SideState& state);
SideStatus decode_side(const std::uint8_t* data, std::size_t size, SideState& state);

/// Reads the side file; a missing file gives not_found and an empty state.
SideStatus read_side_file(const std::string& path, SideState& state);

/// Writes the side file whole (see file_bytes.h); refuses a state larger than
/// the reader takes. The caller holds the booth file's lock.
bool write_side_file(const std::string& path, const SideState& state, std::string& error);

/// True when `serial` of `origin` is among the pruned ones.
bool is_retired(const SideState& state, const QuestionId& id);

/// Adds `serial` to the pruned ranges of `origin`, joining neighbours.
void retire_serial(SerialRanges& ranges, std::uint64_t serial);

/// Adds the serials `first` to `last` (joining neighbours).
void retire_range(SerialRanges& ranges, std::uint64_t first, std::uint64_t last);
