/*
 * Names backups, builds their manifests, and opens, checks, compares and copies backups in both
 * forms. open_backup takes a directory through its manifest and then each file it lists, and a
 * single file through its header, body and trailer. Both paths fill in the header, source pointers
 * and offsets of OpenBackup only after every check has passed. backup_holds and the two copy
 * functions work from those fields alone, so they may be called only after open_backup has
 * returned whole. File contents are read in chunks through pass_bytes or same_bytes.
 */
#include "maint/backup_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/board_files.h"
#include "common/little_endian.h"
#include "maint/backup_crc.h"
#include "platform/dos_links.h"

namespace {

constexpr char Marker[8] = {'T', 'A', 'L', 'L', 'Y', 'B', 'A', 'K'};
constexpr std::uint16_t SingleFileFormat = 1;
constexpr std::uint16_t DirectoryFormat = 2;
constexpr std::uint16_t HasVotersFlag = 1;
constexpr std::uint16_t HasSideFlag = 2;
constexpr std::size_t HeaderSize = 20;
constexpr std::size_t TrailerSize = 4;
constexpr std::size_t Chunk = 256 * 1024;

using Sum = std::uint32_t (*)(std::uint32_t, const void*, std::size_t);

// Reads `length` bytes from `offset`, feeding them through `sum` and to the
// end of `target`, each when given.
bool pass_bytes(DosFile& source, std::int64_t offset, std::int64_t length, DosFile* target, Sum sum,
                std::uint32_t& crc) {
  // The buffer is no larger than the data, and a length of 0 skips the loop and succeeds. The
  // length must not be negative, since the cast would turn it into a huge size; sum_file tests for
  // that before it calls.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(length, Chunk)));
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length, Chunk));
    // The length was fixed before the loop, so a short read means the bytes are not all there and
    // counts as failure.
    if (dos_read_at(source, offset, buffer.data(), want) != want) return false;
    // The sum so far goes back in as the start of the next chunk, so 600 KiB summed as 256, 256
    // and 88 gives the same result as one pass.
    if (sum != nullptr) crc = sum(crc, buffer.data(), want);
    if (target != nullptr && dos_write(*target, buffer.data(), want) != want) return false;
    offset += static_cast<std::int64_t>(want);
    length -= static_cast<std::int64_t>(want);
  }
  return true;
}

// A flag bit outside `known` means contents this code cannot interpret. Flags of 2 fail for a
// one-file backup (2 & ~1 is 2) but pass for a manifest, which knows both bits.
bool valid_flags(const std::uint8_t* head, std::uint16_t known = HasVotersFlag) {
  return (get_le16(head + 10) & ~known) == 0;
}

// The order decides the answer: a file too short for header and trailer, or with the wrong marker,
// format or flags, is not_a_backup; once those fit, a mismatch is damaged. The whole body is read
// only after the cheap tests pass.
BackupCheck check_single_file(OpenBackup& backup) {
  DosFile& file = backup.single;
  const std::int64_t length = dos_file_length(file);
  if (length < 0) return BackupCheck::unreadable;
  if (length < static_cast<std::int64_t>(HeaderSize + TrailerSize))
    return BackupCheck::not_a_backup;
  std::uint8_t head[HeaderSize];
  if (dos_read_at(file, 0, head, sizeof head) != sizeof head) return BackupCheck::unreadable;
  if (std::memcmp(head, Marker, sizeof Marker) != 0 || get_le16(head + 8) != SingleFileFormat ||
      !valid_flags(head)) {
    return BackupCheck::not_a_backup;
  }
  BackupHeader read;
  read.has_voters = (get_le16(head + 10) & HasVotersFlag) != 0;
  read.booth_length = get_le32(head + 12);
  read.voter_length = get_le32(head + 16);
  // Widened before the addition, because two 32-bit lengths can add up to more than 32 bits hold.
  const std::int64_t body = static_cast<std::int64_t>(read.booth_length) + read.voter_length;
  // The length must match exactly, so extra bytes count as damage too: a booth part of 1000 and a
  // voter part of 500 need 20 + 1500 + 4 = 1524 bytes.
  if (length != static_cast<std::int64_t>(HeaderSize + TrailerSize) + body ||
      (!read.has_voters && read.voter_length != 0)) {
    return BackupCheck::damaged;
  }
  // The sum starts with the header and runs on through the body, so changed flags or lengths show
  // up against the trailer as well.
  std::uint32_t crc = backup_crc32(0, head, sizeof head);
  if (!pass_bytes(file, HeaderSize, body, nullptr, backup_crc32, crc)) {
    return BackupCheck::unreadable;
  }
  std::uint8_t trailer[TrailerSize];
  if (dos_read_at(file, length - 4, trailer, sizeof trailer) != sizeof trailer) {
    return BackupCheck::unreadable;
  }
  if (get_le32(trailer) != crc) return BackupCheck::damaged;
  backup.header = read;
  // Both parts lie in the one file and differ only in offset. The pointers refer to a member of
  // `backup` itself, which holds because OpenBackup cannot be copied.
  backup.booth_source = &file;
  backup.voter_source = &file;
  backup.booth_offset = HeaderSize;
  // With a booth part of 1000 bytes the voter part starts at 1020.
  backup.voter_offset = HeaderSize + static_cast<std::int64_t>(read.booth_length);
  return BackupCheck::whole;
}

// Fields are stored in `header` as they are decoded, so after any result but whole it may be
// partly filled and must not be relied on.
BackupCheck read_manifest(const std::string& name, BackupHeader& header) {
  DosFile file;
  const DosStatus status = dos_open(backup_manifest_name(name), "rb", file, false);
  // The name is already known to be a directory here, so a missing manifest counts as damage to a
  // backup.
  if (status == DosStatus::not_found) return BackupCheck::damaged;
  if (status != DosStatus::ok) return BackupCheck::unreadable;
  // One byte more than the longest manifest, so that a file with extra bytes gives 41 and fails
  // the size test below.
  std::uint8_t bytes[BackupManifestWithSideSize + 1];
  const std::size_t got = dos_read(file, bytes, sizeof bytes);
  dos_close(file);
  // At least 32 bytes must have arrived before the flags are looked at; the longer form is
  // confirmed by the size test before its extra fields are read.
  if (got < BackupManifestSize || std::memcmp(bytes, Marker, sizeof Marker) != 0) {
    return BackupCheck::damaged;
  }
  // This comes before the checksum because the flags decide where the checksum lies: at byte 28
  // without a side file, at 36 with one.
  if (get_le16(bytes + 8) != DirectoryFormat || !valid_flags(bytes, HasVotersFlag | HasSideFlag)) {
    return BackupCheck::not_a_backup;
  }
  header.has_side = (get_le16(bytes + 10) & HasSideFlag) != 0;
  const std::size_t size = header.has_side ? BackupManifestWithSideSize : BackupManifestSize;
  if (got != size || get_le32(bytes + size - 4) != backup_crc32c(0, bytes, size - 4)) {
    return BackupCheck::damaged;
  }
  if (header.has_side) {
    header.side_length = get_le32(bytes + 28);
    header.side_crc = get_le32(bytes + 32);
  }
  header.has_voters = (get_le16(bytes + 10) & HasVotersFlag) != 0;
  header.booth_length = get_le32(bytes + 12);
  header.voter_length = get_le32(bytes + 16);
  header.booth_crc = get_le32(bytes + 20);
  header.voter_crc = get_le32(bytes + 24);
  // A voter length without the voter flag contradicts itself, so it is damage even under a
  // matching checksum.
  return header.has_voters || header.voter_length == 0 ? BackupCheck::whole : BackupCheck::damaged;
}

// Leaves `file` open for later reading; the OpenBackup that owns it closes it. A file the manifest
// lists but the directory lacks is damage, while one that fails to open for another reason is
// unreadable.
BackupCheck check_member(const std::string& path, DosFile& file, std::uint32_t length,
                         std::uint32_t crc) {
  const DosStatus status = dos_open(path, "rb", file, false);
  if (status == DosStatus::not_found) return BackupCheck::damaged;
  if (status != DosStatus::ok) return BackupCheck::unreadable;
  std::uint32_t sum = 0;
  std::int64_t read = 0;
  if (!sum_file(file, sum, read)) return BackupCheck::unreadable;
  return read == length && sum == crc ? BackupCheck::whole : BackupCheck::damaged;
}

BackupCheck check_directory(const std::string& name, OpenBackup& backup) {
  // Kept apart from backup.header until every file has passed.
  BackupHeader header;
  BackupCheck check = read_manifest(name, header);
  if (check != BackupCheck::whole) return check;
  check =
      check_member(backup_booths_name(name), backup.booths, header.booth_length, header.booth_crc);
  // Each step runs only while the result is still whole, so the first failure is the one reported.
  if (check == BackupCheck::whole && header.has_voters) {
    check = check_member(backup_voters_name(name), backup.voters, header.voter_length,
                         header.voter_crc);
  }
  if (check == BackupCheck::whole && header.has_side) {
    check = check_member(backup_side_name(name), backup.side, header.side_length, header.side_crc);
  }
  if (check != BackupCheck::whole) return check;
  backup.header = header;
  backup.booth_source = &backup.booths;
  // Null tells copy_backup_voters that there is nothing to copy. The offsets keep their 0, as each
  // file of a directory starts with its own first byte. The side file is checked but gets no
  // source pointer.
  backup.voter_source = header.has_voters ? &backup.voters : nullptr;
  return BackupCheck::whole;
}

// Compares `length` bytes of `a` from `a_at` with those of `b` from its start. A failed or short
// read counts as a difference. File lengths are not looked at here; backup_holds compares them
// first.
bool same_bytes(DosFile& a, std::int64_t a_at, DosFile& b, std::int64_t length) {
  std::vector<std::uint8_t> one(Chunk), two(Chunk);
  for (std::int64_t done = 0; done < length;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length - done, Chunk));
    if (dos_read_at(a, a_at + done, one.data(), want) != want ||
        dos_read_at(b, done, two.data(), want) != want ||
        std::memcmp(one.data(), two.data(), want) != 0) {
      return false;
    }
    done += static_cast<std::int64_t>(want);
  }
  return true;
}

}  // namespace

const char* backup_check_text(BackupCheck check) {
  switch (check) {
    case BackupCheck::unreadable:
      return "it cannot be read";
    case BackupCheck::not_a_backup:
      return "it is no backup of a board";
    case BackupCheck::damaged:
      return "it is cut short or damaged";
    case BackupCheck::whole:
      break;
  }
  return "";
}

// The number is padded to two digits, so 7 gives .B07 and 12 gives .B12. The width is only a
// minimum: a number above MaxBackups would get a longer extension.
std::string backup_name(const std::string& booth, int number) {
  if (number == 0) return sibling_name(booth, ".BTM");
  if (number < 0) return sibling_name(booth, ".BDL");
  char ext[16];
  std::snprintf(ext, sizeof ext, ".B%02d", number);
  return sibling_name(booth, ext);
}

std::string backup_booths_name(const std::string& backup) {
  return backup + "/BOOTHS.QST";
}
std::string backup_voters_name(const std::string& backup) {
  return backup + "/VOTERS.USR";
}
std::string backup_manifest_name(const std::string& backup) {
  return backup + "/MANIFEST";
}

std::string backup_side_name(const std::string& backup) {
  return backup + "/BOOTHS.NET";
}

std::string side_file_beside(const std::string& booth) {
  std::string own = sibling_name(booth, ".NET");
  if (dos_path_kind(own) == DosNameKind::file) return own;
  // Only the part after the last slash is put in upper case, so directory names keep their case:
  // /data/base.NET becomes /data/BASE.NET.
  const std::size_t slash = own.find_last_of('/');
  std::string upper = own;
  for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < upper.size(); ++i) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  }
  if (upper != own && dos_path_kind(upper) == DosNameKind::file) return upper;
  return "";
}

// The counterpart of read_manifest: offsets, flags and sizes here must change together with those
// there.
std::string backup_manifest(const BackupHeader& header) {
  std::uint8_t bytes[BackupManifestWithSideSize];
  std::memcpy(bytes, Marker, sizeof Marker);
  put_le16(bytes + 8, DirectoryFormat);
  put_le16(bytes + 10, static_cast<std::uint16_t>((header.has_voters ? HasVotersFlag : 0) |
                                                  (header.has_side ? HasSideFlag : 0)));
  put_le32(bytes + 12, header.booth_length);
  put_le32(bytes + 16, header.voter_length);
  put_le32(bytes + 20, header.booth_crc);
  put_le32(bytes + 24, header.voter_crc);
  std::size_t size = BackupManifestSize;
  if (header.has_side) {
    put_le32(bytes + 28, header.side_length);
    put_le32(bytes + 32, header.side_crc);
    size = BackupManifestWithSideSize;
  }
  // Written last, over everything before it. Every byte up to `size` has been set by now, 32 or 40
  // in all.
  put_le32(bytes + size - 4, backup_crc32c(0, bytes, size - 4));
  // The length is passed explicitly because the bytes contain zeros, which would otherwise end the
  // string.
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

// Closes all four whichever form was opened, so a check that stops halfway can simply return and
// leave its files open.
OpenBackup::~OpenBackup() {
  dos_close(single);
  dos_close(booths);
  dos_close(voters);
  dos_close(side);
}

BackupCheck open_backup(const std::string& name, OpenBackup& backup, bool* missing) {
  if (missing != nullptr) *missing = false;
  if (dos_is_directory(name)) return check_directory(name, backup);
  const DosStatus status = dos_open(name, "rb", backup.single);
  if (status == DosStatus::ok) return check_single_file(backup);
  // Set only when no file of that name was found. A directory lacking its manifest took the other
  // path and reports damaged, with `missing` false.
  if (missing != nullptr) *missing = status == DosStatus::not_found;
  return BackupCheck::unreadable;
}

// `has_sums` is set even when the result is false. For a one-file backup neither the real file
// length nor the trailer is compared, so one cut short after its header still passes.
bool peek_backup(const std::string& name, BackupHeader& header, bool& has_sums) {
  has_sums = dos_is_directory(name);
  if (has_sums) return read_manifest(name, header) == BackupCheck::whole;
  DosFile file;
  if (dos_open(name, "rb", file) != DosStatus::ok) return false;
  std::uint8_t head[HeaderSize];
  const bool read = dos_read_at(file, 0, head, sizeof head) == sizeof head;
  dos_close(file);
  if (!read || std::memcmp(head, Marker, sizeof Marker) != 0 ||
      get_le16(head + 8) != SingleFileFormat || !valid_flags(head)) {
    return false;
  }
  header.has_voters = (get_le16(head + 10) & HasVotersFlag) != 0;
  header.booth_length = get_le32(head + 12);
  header.voter_length = get_le32(head + 16);
  return true;
}

bool backup_holds(OpenBackup& backup, DosFile& booths, DosFile* voters) {
  const BackupHeader& header = backup.header;
  // Once this passes, a non-null `voters` means the backup has a voter part, so voter_source below
  // is not null. The side file takes no part in the comparison.
  if (header.has_voters != (voters != nullptr)) return false;
  if (dos_file_length(booths) != header.booth_length) return false;
  if (voters != nullptr && dos_file_length(*voters) != header.voter_length) return false;
  return same_bytes(*backup.booth_source, backup.booth_offset, booths, header.booth_length) &&
         (voters == nullptr ||
          same_bytes(*backup.voter_source, backup.voter_offset, *voters, header.voter_length));
}

// No sum is taken, since open_backup has already checked these bytes. On failure the target may
// hold part of them.
bool copy_backup_booths(OpenBackup& backup, DosFile& target) {
  std::uint32_t unused = 0;
  return pass_bytes(*backup.booth_source, backup.booth_offset, backup.header.booth_length, &target,
                    nullptr, unused);
}

bool copy_backup_voters(OpenBackup& backup, DosFile& target) {
  // Only a directory without a voter file gets here with null. A one-file backup without one has a
  // source but a length of 0, so it copies nothing and succeeds too.
  if (backup.voter_source == nullptr) return true;
  std::uint32_t unused = 0;
  return pass_bytes(*backup.voter_source, backup.voter_offset, backup.header.voter_length, &target,
                    nullptr, unused);
}

bool sum_file(DosFile& source, std::uint32_t& crc, std::int64_t& length, DosFile* target) {
  crc = 0;
  length = dos_file_length(source);
  // The length test comes first and keeps a negative length from reaching pass_bytes. An empty
  // file succeeds with length 0 and sum 0.
  return length >= 0 && pass_bytes(source, 0, length, target, backup_crc32c, crc);
}
