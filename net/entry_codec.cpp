/*
 * Turns poll entries, question ids and addresses into bytes and back, field by field in one fixed
 * order, so each writer and its reader must change together. Everything in an entry except the
 * signature goes through one function, which serves both the stored form and the bytes to be
 * signed. Readers report a bad value by failing the WireReader and still return an object, so a
 * caller must check the reader before using the result.
 */
#include "net/entry_codec.h"

#include "common/booth_record.h"
#include "common/limits.h"

namespace {

constexpr std::uint8_t FlagClosed = 1;
constexpr std::uint8_t FlagText = 2;
constexpr std::uint8_t FlagPlaced = 4;
constexpr std::uint8_t FlagThrough = 8;

// Shared by write_entry and signed_bytes, so the signature covers exactly the bytes that travel. A
// change of order or width here changes what is signed as well.
void write_unsigned(WireWriter& out, const PollEntry& e) {
  write_question_id(out, e.id);
  write_address(out, e.system);
  out.u64(e.version);
  // The flags tell the reader which optional fields follow. A closed entry with a placed time and
  // nothing else gives 1 | 4 = 5, and just that one u32 comes after the total.
  out.u8(static_cast<std::uint8_t>((e.closed ? FlagClosed : 0) | (e.text ? FlagText : 0) |
                                   (e.placed ? FlagPlaced : 0) | (e.through ? FlagThrough : 0)));
  out.u8(static_cast<std::uint8_t>(e.counts.size()));
  for (std::uint32_t c : e.counts) out.u32(c);
  out.u32(e.total);
  if (e.placed) out.u32(*e.placed);
  if (e.through) out.u64(*e.through);
  if (e.text) {
    const QuestionText& t = *e.text;
    out.text(t.question);
    out.u8(static_cast<std::uint8_t>(t.answers.size()));
    for (const std::string& a : t.answers) out.text(a);
    out.text(t.creator);
    out.u32(t.created);
    out.u8(t.allow_add ? 1 : 0);
    out.u8(t.mandatory ? 1 : 0);
  }
}

// Texts go into NUL-terminated record fields: a NUL inside would cut them.
std::string read_field_text(WireReader& in, std::size_t max) {
  std::string s = in.text(max);
  if (s.find('\0') != std::string::npos) in.fail();
  return s;
}

bool read_flag(WireReader& in) {
  const std::uint8_t v = in.u8();
  if (v > 1) in.fail();
  return v == 1;
}

}  // namespace

void write_address(WireWriter& out, const FtnAddress& a) {
  out.u16(a.zone);
  out.u16(a.net);
  out.u16(a.node);
  out.u16(a.point);
  out.text(a.domain);
}

FtnAddress read_address(WireReader& in) {
  FtnAddress a;
  a.zone = in.u16();
  a.net = in.u16();
  a.node = in.u16();
  a.point = in.u16();
  a.domain = in.text(MaxDomainLength);
  // Only what parse_ftn_address would give, so that one system has one form.
  auto parsed = parse_ftn_address(ftn_address_text(a));
  if (!parsed || *parsed != a) in.fail();
  return a;
}

void write_question_id(WireWriter& out, const QuestionId& id) {
  write_address(out, id.origin);
  out.u64(id.serial);
}

QuestionId read_question_id(WireReader& in) {
  QuestionId id;
  id.origin = read_address(in);
  id.serial = in.u64();
  return id;
}

void write_entry(WireWriter& out, const PollEntry& e) {
  write_unsigned(out, e);
  out.raw(e.signature.data(), e.signature.size());
}

PollEntry read_entry(WireReader& in) {
  PollEntry e;
  e.id = read_question_id(in);
  e.system = read_address(in);
  e.version = in.u64();
  const std::uint8_t flags = in.u8();
  // An unknown flag could announce a field this reader would not consume, so the entry is refused.
  if (flags & ~(FlagClosed | FlagText | FlagPlaced | FlagThrough)) in.fail();
  e.closed = flags & FlagClosed;
  const std::size_t n = in.u8();
  if (n > MaxAnswers) in.fail();
  // Testing the reader on each turn ends the loop early once the input has failed.
  for (std::size_t k = 0; k < n && in.ok(); ++k) e.counts.push_back(in.u32());
  e.total = in.u32();
  if (flags & FlagPlaced) e.placed = in.u32();
  if (flags & FlagThrough) e.through = in.u64();
  if ((flags & FlagText) && in.ok()) {
    QuestionText t;
    t.question = read_field_text(in, QuestionFieldSize - 1);
    const std::size_t m = in.u8();
    // A question's text needs at least one answer, whereas the list of counts above may be empty.
    if (m < 1 || m > MaxAnswers) in.fail();
    for (std::size_t k = 0; k < m && in.ok(); ++k)
      t.answers.push_back(read_field_text(in, AnswerFieldSize - 1));
    t.creator = read_field_text(in, CreatorFieldSize - 1);
    t.created = in.u32();
    t.allow_add = read_flag(in);
    t.mandatory = read_flag(in);
    e.text = std::move(t);
  }
  // The signature is only copied here, not checked; the caller verifies it over signed_bytes.
  in.raw(e.signature.data(), e.signature.size());
  return e;
}

std::vector<std::uint8_t> signed_bytes(const std::string& network, const std::string& base,
                                       const PollEntry& entry) {
  WireWriter out;
  // Each name is written with its length, so the border between them is part of what is signed:
  // "AB" and "C" give other bytes than "A" and "BC".
  out.text(network);
  out.text(base);
  write_unsigned(out, entry);
  return out.bytes();
}
