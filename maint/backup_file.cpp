#include "maint/backup_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/board_files.h"
#include "common/little_endian.h"

namespace {

constexpr char Marker[8] = {'T', 'A', 'L', 'L', 'Y', 'B', 'A', 'K'};
constexpr std::uint16_t Format = 1;
constexpr std::uint16_t HasVotersFlag = 1;
constexpr std::size_t Chunk = 64 * 1024;

std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Copies, feeding every byte through the checksum; `target` may be null to
// only read.
BackupWrite pass_bytes(DosFile& source, std::int64_t offset, std::int64_t length, DosFile* target,
                       std::uint32_t& crc) {
  std::vector<std::uint8_t> buffer(Chunk);
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length, Chunk));
    if (dos_read_at(source, offset, buffer.data(), want) != want) return BackupWrite::read_failed;
    crc = backup_crc32(crc, buffer.data(), want);
    if (target != nullptr && dos_write(*target, buffer.data(), want) != want) {
      return BackupWrite::write_failed;
    }
    offset += static_cast<std::int64_t>(want);
    length -= static_cast<std::int64_t>(want);
  }
  return BackupWrite::ok;
}

}  // namespace

std::uint32_t backup_crc32(std::uint32_t crc, const void* bytes, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = crc_table();
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string backup_name(const std::string& booth, int number) {
  if (number <= 0) return sibling_name(booth, ".BTM");
  char ext[16];
  std::snprintf(ext, sizeof ext, ".B%02d", number);
  return sibling_name(booth, ext);
}

BackupWrite write_backup(DosFile& booths, DosFile* voters, DosFile& target) {
  const std::int64_t booth_length = dos_file_length(booths);
  const std::int64_t voter_length = voters != nullptr ? dos_file_length(*voters) : 0;
  if (booth_length < 0 || voter_length < 0) return BackupWrite::read_failed;
  if (booth_length > UINT32_MAX || voter_length > UINT32_MAX) return BackupWrite::too_large;
  std::uint8_t header[BackupHeaderSize];
  std::memcpy(header, Marker, sizeof Marker);
  put_le16(header + 8, Format);
  put_le16(header + 10, voters != nullptr ? HasVotersFlag : 0);
  put_le32(header + 12, static_cast<std::uint32_t>(booth_length));
  put_le32(header + 16, static_cast<std::uint32_t>(voter_length));
  std::uint32_t crc = backup_crc32(0, header, sizeof header);
  if (dos_write(target, header, sizeof header) != sizeof header) return BackupWrite::write_failed;
  BackupWrite result = pass_bytes(booths, 0, booth_length, &target, crc);
  if (result == BackupWrite::ok && voters != nullptr) {
    result = pass_bytes(*voters, 0, voter_length, &target, crc);
  }
  if (result != BackupWrite::ok) return result;
  std::uint8_t trailer[BackupTrailerSize];
  put_le32(trailer, crc);
  if (dos_write(target, trailer, sizeof trailer) != sizeof trailer || !dos_flush(target)) {
    return BackupWrite::write_failed;
  }
  return BackupWrite::ok;
}

BackupCheck check_backup(DosFile& backup, BackupHeader& header) {
  const std::int64_t length = dos_file_length(backup);
  if (length < 0) return BackupCheck::unreadable;
  std::uint8_t head[BackupHeaderSize];
  if (length < static_cast<std::int64_t>(BackupHeaderSize + BackupTrailerSize)) {
    return BackupCheck::not_a_backup;
  }
  if (dos_read_at(backup, 0, head, sizeof head) != sizeof head) return BackupCheck::unreadable;
  if (std::memcmp(head, Marker, sizeof Marker) != 0 || get_le16(head + 8) != Format ||
      (get_le16(head + 10) & ~HasVotersFlag) != 0) {
    return BackupCheck::not_a_backup;
  }
  BackupHeader read;
  read.has_voters = (get_le16(head + 10) & HasVotersFlag) != 0;
  read.booth_length = get_le32(head + 12);
  read.voter_length = get_le32(head + 16);
  const std::int64_t body = static_cast<std::int64_t>(read.booth_length) + read.voter_length;
  if (length != static_cast<std::int64_t>(BackupHeaderSize + BackupTrailerSize) + body ||
      (!read.has_voters && read.voter_length != 0)) {
    return BackupCheck::damaged;
  }
  std::uint32_t crc = backup_crc32(0, head, sizeof head);
  if (pass_bytes(backup, BackupHeaderSize, body, nullptr, crc) != BackupWrite::ok) {
    return BackupCheck::unreadable;
  }
  std::uint8_t trailer[BackupTrailerSize];
  if (dos_read_at(backup, length - 4, trailer, sizeof trailer) != sizeof trailer) {
    return BackupCheck::unreadable;
  }
  if (get_le32(trailer) != crc) return BackupCheck::damaged;
  header = read;
  return BackupCheck::whole;
}

bool backup_holds(DosFile& backup, const BackupHeader& header, DosFile& booths, DosFile* voters) {
  if (header.has_voters != (voters != nullptr)) return false;
  if (dos_file_length(booths) != header.booth_length) return false;
  if (voters != nullptr && dos_file_length(*voters) != header.voter_length) return false;
  std::vector<std::uint8_t> kept(Chunk);
  std::vector<std::uint8_t> now(Chunk);
  auto same = [&](DosFile& file, std::int64_t at, std::int64_t length) {
    for (std::int64_t done = 0; done < length;) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::int64_t>(length - done, Chunk));
      if (dos_read_at(backup, at + done, kept.data(), want) != want ||
          dos_read_at(file, done, now.data(), want) != want ||
          std::memcmp(kept.data(), now.data(), want) != 0) {
        return false;
      }
      done += static_cast<std::int64_t>(want);
    }
    return true;
  };
  return same(booths, backup_booth_offset(), header.booth_length) &&
         (voters == nullptr || same(*voters, backup_voter_offset(header), header.voter_length));
}

bool copy_bytes_at(DosFile& source, std::int64_t offset, std::int64_t length, DosFile& target) {
  std::uint32_t unused = 0;
  return pass_bytes(source, offset, length, &target, unused) == BackupWrite::ok;
}
