#include "net/side_file.h"

#include <cstring>

#include "net/crc32.h"
#include "net/entry_codec.h"
#include "net/file_bytes.h"
#include "platform/dos_path.h"

namespace {

constexpr char Magic[8] = {'T', 'A', 'L', 'L', 'Y', 'S', 'I', 'D'};
constexpr std::uint16_t SideFormatVersion = 1;
constexpr std::uint32_t MaxSideItems = 1u << 20;

}  // namespace

const char* side_status_text(SideStatus status) {
  switch (status) {
    case SideStatus::ok:
      return "ok";
    case SideStatus::not_found:
      return "not found";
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

std::vector<std::uint8_t> encode_side(const SideState& s) {
  WireWriter out;
  out.raw(reinterpret_cast<const std::uint8_t*>(Magic), sizeof Magic);
  out.u16(SideFormatVersion);
  write_address(out, s.self);
  out.u32(s.next_serial);
  out.u64(s.exports);
  out.u32(static_cast<std::uint32_t>(s.heard.size()));
  for (const auto& [sender, when] : s.heard) {
    write_address(out, sender);
    out.u64(when);
  }
  out.u32(static_cast<std::uint32_t>(s.places.size()));
  for (const auto& [id, place] : s.places) {
    write_question_id(out, id);
    out.u8(static_cast<std::uint8_t>(place));
  }
  std::uint32_t entries = 0;
  for (const auto& [id, q] : s.poll.questions)
    entries += static_cast<std::uint32_t>(q.entries.size());
  out.u32(entries);
  for (const auto& [id, q] : s.poll.questions) {
    for (const auto& [system, e] : q.entries) write_entry(out, e);
  }
  out.u32(crc32(out.bytes().data(), out.bytes().size()));
  return out.bytes();
}

SideStatus decode_side(const std::uint8_t* data, std::size_t size, SideState& s) {
  s = {};
  if (size < sizeof Magic + 2 + 4 || std::memcmp(data, Magic, sizeof Magic) != 0) {
    return SideStatus::damaged;
  }
  WireReader tail(data + size - 4, 4);
  if (tail.u32() != crc32(data, size - 4)) return SideStatus::damaged;
  WireReader in(data + sizeof Magic, size - sizeof Magic - 4);
  if (in.u16() != SideFormatVersion) return SideStatus::damaged;
  s.self = read_address(in);
  s.next_serial = in.u32();
  s.exports = in.u64();
  const std::uint32_t heard = in.u32();
  if (heard > MaxSideItems) in.fail();
  for (std::uint32_t i = 0; i < heard && in.ok(); ++i) {
    const FtnAddress sender = read_address(in);
    s.heard[sender] = in.u64();
  }
  const std::uint32_t places = in.u32();
  if (places > MaxSideItems) in.fail();
  for (std::uint32_t i = 0; i < places && in.ok(); ++i) {
    const QuestionId id = read_question_id(in);
    const std::uint8_t place = in.u8();
    if (place > static_cast<std::uint8_t>(LocalPlace::dismissed)) in.fail();
    s.places[id] = static_cast<LocalPlace>(place);
  }
  const std::uint32_t entries = in.u32();
  if (entries > MaxSideItems) in.fail();
  for (std::uint32_t i = 0; i < entries && in.ok(); ++i) {
    PollEntry e = read_entry(in);
    NetQuestion& q = s.poll.questions[e.id];
    q.id = e.id;
    q.entries[e.system] = std::move(e);
  }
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
  return write_file_atomically(path, encode_side(state), error, 0660);
}
