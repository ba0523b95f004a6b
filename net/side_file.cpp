/*
 * Keeps a system's side state, its marks per link, question places, signed entries, closings and
 * retired serials, as one checksummed binary file, and holds the rules for a state begun afresh.
 * Writing runs from the state through encode_side to an atomic replacement; reading runs back
 * through decode_side, which gives either a whole state or a cleared one. The two codec functions
 * must list the same fields in the same order. For a fresh state, take_baseline records the
 * booth's counts, bring_up_counts adds to them, end_fresh closes that phase, and settle_baseline
 * drops the baseline once each given link is whole.
 */
#include "net/side_file.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>

#include "common/booth_record.h"
#include "net/crc32.h"
#include "net/entry_codec.h"
#include "net/file_bytes.h"
#include "platform/dos_path.h"

namespace {

// Eight characters with no terminating zero, so sizeof Magic is exactly the length on disk.
constexpr char Magic[8] = {'T', 'A', 'L', 'L', 'Y', 'S', 'I', 'D'};
constexpr std::uint16_t SideFormatVersion = 3;
// Boards have side files of version 2 on disk: read, and written as 3.
constexpr std::uint16_t OldSideFormatVersion = 2;
// Bits of the one flags byte: a state that is both fresh and on a baseline is written as 3.
constexpr std::uint8_t FlagFresh = 1;
constexpr std::uint8_t FlagBaseline = 2;

// Saturates instead of wrapping, so an oversized list can't be written with a small, plausible
// count.
std::uint32_t count_of(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, 0xffffffffu));
}

// Every listed item takes at least one byte, so a count above the bytes left can't be true.
// Failing here keeps a damaged count from driving a long loop; the caller gets 0 and the reader
// stays failed.
std::uint32_t read_count(WireReader& in) {
  const std::uint32_t n = in.u32();
  if (n > MaxSideItems || n > in.left()) in.fail();
  return in.ok() ? n : 0;
}

// Entries are stored as one flat list across all questions, so this is the count that precedes
// them. A question without entries adds nothing and isn't in the file at all.
std::size_t entry_count(const PollState& poll) {
  std::size_t n = 0;
  for (const auto& [id, q] : poll.questions) n += q.entries.size();
  return n;
}

}  // namespace

const char* side_status_text(SideStatus status) {
  switch (status) {
    case SideStatus::ok:
      return "ok";
    case SideStatus::not_found:
      return "not found";
    case SideStatus::old_format:
      return "of an earlier format";
    case SideStatus::damaged:
      return "damaged";
    case SideStatus::io_error:
      return "read error";
  }
  return "?";
}

std::string side_file_path(const std::string& data_dir, const std::string& base) {
  return dos_resolve_path(data_dir + "/" + base + ".NET");
}

// Zero is never returned. A failed or short read also sets n back to 0, so a partly filled number
// is drawn again rather than used.
std::uint32_t draw_incarnation() {
  std::uint32_t n = 0;
  while (n == 0) {
    if (::getrandom(&n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) n = 0;
  }
  return n;
}

SideState new_side_state(const FtnAddress& self) {
  SideState s;
  s.self = self;
  s.incarnation = draw_incarnation();
  s.fresh = true;
  return s;
}

// Any change of field, width or order here needs the same change in decode_side and a new format
// version, since nothing in the file names its fields.
std::vector<std::uint8_t> encode_side(const SideState& s) {
  WireWriter out;
  out.raw(reinterpret_cast<const std::uint8_t*>(Magic), sizeof Magic);
  out.u16(SideFormatVersion);
  write_address(out, s.self);
  out.u32(s.incarnation);
  out.u32(s.next_number);
  out.u64(s.exports);
  out.u64(s.changes);
  out.u8(static_cast<std::uint8_t>((s.fresh ? FlagFresh : 0) | (s.baseline ? FlagBaseline : 0)));
  out.u32(count_of(s.heard.size()));
  for (const auto& [sender, when] : s.heard) {
    write_address(out, sender);
    out.u64(when);
  }
  out.u32(count_of(s.links.size()));
  for (const auto& [link, marks] : s.links) {
    write_address(out, link);
    out.u64(marks.sent);
    out.u64(marks.last_full);
    out.u64(marks.received);
    out.u64(marks.acked);
    out.u32(marks.incarnation);
    out.u64(marks.resent);
    // Bit 1 is owe and bit 2 is whole: a link with only whole set is written as 2. The reader
    // refuses anything above 3.
    out.u8(static_cast<std::uint8_t>((marks.owe ? 1 : 0) | (marks.whole ? 2 : 0)));
  }
  out.u32(count_of(s.places.size()));
  for (const auto& [id, local] : s.places) {
    write_question_id(out, id);
    out.u8(static_cast<std::uint8_t>(local.place));
    out.text(local.key.question);
    out.text(local.key.creator);
    out.u32(local.key.created);
  }
  out.u32(count_of(entry_count(s.poll)));
  for (const auto& [id, q] : s.poll.questions) {
    for (const auto& [system, e] : q.entries) {
      write_entry(out, e);
      auto changed = q.changed.find(system);
      // A missing change number is written as 0, and reading puts that 0 in the map, so absent and
      // 0 must mean the same to users of the field.
      out.u64(changed == q.changed.end() ? 0 : changed->second);
      auto from = q.came_from.find(system);
      out.u8(from == q.came_from.end() ? 0 : 1);
      if (from != q.came_from.end()) write_address(out, from->second);
    }
  }
  out.u32(count_of(s.closed_at.size()));
  for (const auto& [id, when] : s.closed_at) {
    write_question_id(out, id);
    out.u64(when);
  }
  // Ranges are flattened with their origin repeated before each one; the reader gathers them by
  // origin again, in the order written.
  std::size_t ranges = 0;
  for (const auto& [origin, r] : s.retired) ranges += r.size();
  out.u32(count_of(ranges));
  for (const auto& [origin, r] : s.retired) {
    for (const auto& [first, last] : r) {
      write_address(out, origin);
      out.u64(first);
      out.u64(last);
    }
  }
  for (const std::set<LocalKey>* keys : {&s.unproven, &s.placing}) {
    out.u32(count_of(keys->size()));
    for (const LocalKey& key : *keys) {
      out.text(key.question);
      out.text(key.creator);
      out.u32(key.created);
    }
  }
  out.u32(count_of(s.booth_held.size()));
  for (const auto& [key, counts] : s.booth_held) {
    out.text(key.question);
    out.text(key.creator);
    out.u32(key.created);
    out.u8(static_cast<std::uint8_t>(counts.size()));
    for (std::uint32_t c : counts) out.u32(c);
  }
  out.u32(count_of(s.given_up.size()));
  for (const auto& [id, g] : s.given_up) {
    write_entry(out, g.entry);
    out.u64(g.changed);
    out.u8(g.came_from ? 1 : 0);
    if (g.came_from) write_address(out, *g.came_from);
  }
  // The checksum covers all bytes before it, magic and version included, so it must stay the last
  // thing appended.
  out.u32(crc32(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

// Reads the current and the previous format. The fields are read without stopping at each error:
// the reader remembers a failure, the loops end on it, and the check at the end clears whatever
// was half filled.
SideStatus decode_side(const std::uint8_t* data, std::size_t size, SideState& s) {
  s = {};
  // The smallest size is 14 bytes: 8 of magic, 2 of version, 4 of checksum. Testing it first keeps
  // the subtractions from size below from wrapping.
  if (size < sizeof Magic + 2 + 4 || std::memcmp(data, Magic, sizeof Magic) != 0) {
    return SideStatus::damaged;
  }
  WireReader tail(data + size - 4, 4);
  if (tail.u32() != crc32(data, size - 4)) return SideStatus::damaged;
  WireReader in(data + sizeof Magic, size - sizeof Magic - 4);
  const std::uint16_t format = in.u16();
  // Reached only after the checksum matched, so an old format is reported for an intact file and
  // not for a corrupted version number.
  if (format == 1) return SideStatus::old_format;
  if (format != SideFormatVersion && format != OldSideFormatVersion) return SideStatus::damaged;
  const bool old = format == OldSideFormatVersion;
  s.self = read_address(in);
  s.incarnation = in.u32();
  s.next_number = in.u32();
  s.exports = in.u64();
  s.changes = in.u64();
  const std::uint8_t flags = in.u8();
  // Unknown bits make the file damaged. Version 2 had no baseline bit, so there even a value of 2
  // is refused.
  if (flags & ~(old ? FlagFresh : FlagFresh | FlagBaseline)) in.fail();
  s.fresh = flags & FlagFresh;
  s.baseline = flags & FlagBaseline;
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    const FtnAddress sender = read_address(in);
    s.heard[sender] = in.u64();
  }
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    const FtnAddress link = read_address(in);
    LinkMarks& marks = s.links[link];
    marks.sent = in.u64();
    marks.last_full = in.u64();
    marks.received = in.u64();
    // Version 2 holds a single gap byte where version 3 has four more fields. What was sent is
    // taken as acknowledged, a gap becomes a debt to the link, and the remaining marks keep their
    // defaults.
    if (old) {
      const std::uint8_t gap = in.u8();
      if (gap > 1) in.fail();
      marks.acked = marks.sent;
      marks.owe = gap == 1;
      continue;
    }
    marks.acked = in.u64();
    marks.incarnation = in.u32();
    marks.resent = in.u64();
    const std::uint8_t link_flags = in.u8();
    if (link_flags > 3) in.fail();
    marks.owe = link_flags & 1;
    marks.whole = link_flags & 2;
  }
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    const QuestionId id = read_question_id(in);
    LocalQuestion local;
    const std::uint8_t place = in.u8();
    if (place > static_cast<std::uint8_t>(LocalPlace::provisional)) in.fail();
    local.place = static_cast<LocalPlace>(place);
    local.key.question = in.text(QuestionFieldSize - 1);
    local.key.creator = in.text(CreatorFieldSize - 1);
    local.key.created = in.u32();
    s.places[id] = std::move(local);
  }
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    PollEntry e = read_entry(in);
    const std::uint64_t changed = in.u64();
    // The entry's own id and system rebuild the nesting that the flat list dropped. The entry is
    // moved in last because the lines before still read e.system.
    NetQuestion& q = s.poll.questions[e.id];
    q.id = e.id;
    q.changed[e.system] = changed;
    if (!old) {
      const std::uint8_t from = in.u8();
      if (from > 1) in.fail();
      if (from == 1) q.came_from[e.system] = read_address(in);
    }
    q.entries[e.system] = std::move(e);
  }
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    const QuestionId id = read_question_id(in);
    s.closed_at[id] = in.u64();
  }
  for (std::uint32_t i = 0, n = read_count(in); i < n && in.ok(); ++i) {
    const FtnAddress origin = read_address(in);
    const std::uint64_t first = in.u64();
    const std::uint64_t last = in.u64();
    // Ranges include both ends, so a single serial has first equal to last and only a reversed
    // pair is refused.
    if (last < first) in.fail();
    s.retired[origin].emplace_back(first, last);
  }
  for (std::set<LocalKey>* keys : {&s.unproven, &s.placing}) {
    // For version 2 the count isn't even read, as these lists don't exist there; reading one would
    // consume bytes that belong to nothing.
    for (std::uint32_t i = 0, n = old ? 0 : read_count(in); i < n && in.ok(); ++i) {
      LocalKey key;
      key.question = in.text(QuestionFieldSize - 1);
      key.creator = in.text(CreatorFieldSize - 1);
      key.created = in.u32();
      keys->insert(std::move(key));
    }
  }
  for (std::uint32_t i = 0, n = old ? 0 : read_count(in); i < n && in.ok(); ++i) {
    LocalKey key;
    key.question = in.text(QuestionFieldSize - 1);
    key.creator = in.text(CreatorFieldSize - 1);
    key.created = in.u32();
    std::vector<std::uint32_t>& counts = s.booth_held[key];
    const std::uint8_t k = in.u8();
    if (k > MaxAnswers) in.fail();
    for (std::uint8_t a = 0; a < k && in.ok(); ++a) counts.push_back(in.u32());
  }
  for (std::uint32_t i = 0, n = old ? 0 : read_count(in); i < n && in.ok(); ++i) {
    GivenUp g;
    g.entry = read_entry(in);
    g.changed = in.u64();
    const std::uint8_t from = in.u8();
    // A given-up entry must carry its through value; one without it makes the whole file damaged.
    if (from > 1 || !g.entry.through) in.fail();
    if (from == 1) g.came_from = read_address(in);
    const QuestionId id = g.entry.id;
    s.given_up[id] = std::move(g);
  }
  // Bytes left over count as damage too: they mean that writer and reader disagree about the
  // layout even though the checksum fits.
  if (!in.ok() || in.left() != 0) {
    s = {};
    return SideStatus::damaged;
  }
  return SideStatus::ok;
}

SideStatus read_side_file(const std::string& path, SideState& state) {
  state = {};
  std::vector<std::uint8_t> bytes;
  switch (read_file_bytes(path, MaxSideFileSize, bytes)) {
    case FileBytesStatus::ok:
      break;
    case FileBytesStatus::not_found:
      return SideStatus::not_found;
    case FileBytesStatus::too_large:
      return SideStatus::damaged;
    case FileBytesStatus::io_error:
      return SideStatus::io_error;
  }
  return decode_side(bytes.data(), bytes.size(), state);
}

bool write_side_file(const std::string& path, const SideState& state, std::string& error) {
  const std::vector<std::uint8_t> bytes = encode_side(state);
  std::size_t ranges = 0;
  for (const auto& [origin, r] : state.retired) ranges += r.size();
  const std::size_t most = std::max({state.heard.size(), state.links.size(), state.places.size(),
                                     entry_count(state.poll), state.closed_at.size(), ranges});
  // Checked before anything is written, so a refusal leaves the file on disk as it was. The size
  // limit is the one read_side_file applies, where a larger file would come back as damaged.
  if (bytes.size() > MaxSideFileSize || most > MaxSideItems) {
    error = path + " would grow past what its reader takes; not written";
    return false;
  }
  return write_file_atomically(path, bytes, error, 0660);
}

bool is_retired(const SideState& state, const QuestionId& id) {
  auto it = state.retired.find(id.origin);
  if (it == state.retired.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const auto& r) { return r.first <= id.serial && id.serial <= r.second; });
}

void retire_serial(SerialRanges& ranges, std::uint64_t serial) {
  retire_range(ranges, serial, serial);
}

// Keeps the ranges sorted, disjoint and not even adjacent. With 1-3 and 5-6 present, adding 4-4
// gives 1-6, since 3 + 1 reaches 4 and 4 + 1 reaches 5. The maximum of the ends matters when one
// range lies inside another: 1-9 followed by 2-3 must stay 1-9.
void retire_range(SerialRanges& ranges, std::uint64_t first, std::uint64_t last) {
  ranges.emplace_back(first, last);
  std::sort(ranges.begin(), ranges.end());
  SerialRanges joined;
  for (const auto& r : ranges) {
    if (!joined.empty() && joined.back().second + 1 >= r.first) {
      joined.back().second = std::max(joined.back().second, r.second);
    } else {
      joined.push_back(r);
    }
  }
  ranges = std::move(joined);
}

// Works once per fresh start. A second call returns early, as it must not replace what
// bring_up_counts has raised in booth_held since. If a key occurs twice in records, emplace keeps
// the first counts.
void take_baseline(SideState& side,
                   const std::vector<std::pair<LocalKey, std::vector<std::uint32_t>>>& records) {
  if (!side.fresh || side.baseline) return;
  side.baseline = true;
  // Without this, settle_baseline could take a link as whole on the strength of a mark set before
  // the fresh start.
  for (auto& [link, marks] : side.links) marks.whole = false;  // the backup's, of before
  for (const auto& [key, counts] : records) side.booth_held.emplace(key, counts);
}

// Normally a vote count only rises to the signed count. On a fresh state with a baseline for this
// key, only the growth over the held count is added, so votes cast locally since then survive:
// votes 5, held 3 and signed 4 give 5 + 1 = 6, and held becomes 4. The same entry again adds 0.
// Answers beyond either list are left alone.
void bring_up_counts(SideState& side, const LocalKey& key, std::int16_t* votes, std::size_t answers,
                     const PollEntry& after) {
  auto base = side.booth_held.find(key);
  const bool add = side.fresh && base != side.booth_held.end();
  for (std::size_t k = 0; k < after.counts.size() && k < answers; ++k) {
    const std::uint32_t now = after.counts[k];
    std::int64_t n = std::max<std::int64_t>(votes[k], now);
    if (add) {
      std::vector<std::uint32_t>& held = base->second;
      // An answer the baseline has no count for starts from 0, so its full signed count is added.
      if (held.size() <= k) held.resize(k + 1, 0);
      n = votes[k] + std::max<std::int64_t>(0, std::int64_t{now} - held[k]);
      held[k] = std::max(held[k], now);
    }
    // The booth's counts are 16-bit signed, so the sum is worked out in 64 bits and held at 32767
    // instead of turning negative.
    votes[k] = static_cast<std::int16_t>(std::clamp<std::int64_t>(n, 0, 32767));
  }
}

// From here bring_up_counts takes the maximum instead of adding, and settle_baseline may do its
// work. Places that were provisional while fresh become final.
void end_fresh(SideState& side) {
  side.fresh = false;
  for (auto& [id, local] : side.places) {
    if (local.place == LocalPlace::provisional) local.place = LocalPlace::placed;
  }
}

// Does nothing until the fresh phase has ended and every link in the list is known and whole,
// because a question not yet heard of couldn't be compared with the held records. With no links it
// settles at once.
void settle_baseline(SideState& side, const std::vector<FtnAddress>& links) {
  if (side.fresh || !side.baseline) return;
  for (const FtnAddress& link : links) {
    auto m = side.links.find(link);
    if (m == side.links.end() || !m->second.whole) return;
  }
  // A record the booth file held when the side file was begun afresh, that
  // no id took and that reads like another system's question, stays local
  // until it is proven (by this system's own signed entries): never adopted
  // as a new question of this system's, nor taken by the text.
  std::set<LocalKey> mapped;
  for (const auto& [id, local] : side.places) {
    if (in_booth(local.place)) mapped.insert(local.key);
  }
  // Compared by question and creator without the creation time, so a record counts as a likeness
  // even when its time differs. This system's own questions and those whose origin entry has no
  // text are left out.
  std::set<std::pair<std::string, std::string>> others;
  for (const auto& [id, q] : side.poll.questions) {
    const PollEntry* origin = q.origin_entry();
    if (id.origin != side.self && origin && origin->text)
      others.emplace(origin->text->question, origin->text->creator);
  }
  for (const auto& [key, counts] : side.booth_held) {
    if (!mapped.count(key) && others.count({key.question, key.creator})) side.unproven.insert(key);
  }
  // Ends the baseline for good: the held counts have served their purpose, and with the flag down
  // later calls return at the top.
  side.baseline = false;
  side.booth_held.clear();
}
