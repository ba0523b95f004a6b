/*
 * Rewrites voter records so that their marks follow the booths that stay once the dropped ones are
 * gone. The kept positions are worked out once and applied to each whole record, block by block;
 * the bytes after the last whole record are copied unchanged. A separate pass extends a target
 * that is shorter than its source. Each block written is reported through pack_step_done.
 */
#include "utils/pack_voters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/voter_record.h"
#include "utils/pack_seam.h"

namespace {

// Records moved per read and write: a system call costs more than the work
// on a record, so the pass goes by blocks of about a quarter megabyte.
constexpr std::int64_t block_records = 1024;
constexpr std::size_t record_size = VoterRecordSize;
constexpr std::size_t marks_offset = VoterNameFieldSize;

// Copies exactly count bytes from where both files stand; a count of 0 is ok. The buffer must not
// be empty, since its size caps each step.
VoterPass copy_bytes(DosFile& source, DosFile& target, std::int64_t count,
                     std::vector<std::uint8_t>& buffer) {
  while (count > 0) {
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
    if (dos_read(source, buffer.data(), want) != want) return VoterPass::read_failed;
    if (dos_write(target, buffer.data(), want) != want) return VoterPass::write_failed;
    pack_step_done();
    count -= static_cast<std::int64_t>(want);
  }
  return VoterPass::ok;
}

}  // namespace

// One index walks dropped alongside k, so dropped must be ascending. With {1, 4} the result is 0,
// 2, 3, 5 and on; entries from MaxBoothRecords up change nothing.
std::vector<int> kept_mark_positions(const std::vector<std::int64_t>& dropped) {
  std::vector<int> kept;
  std::size_t next_dropped = 0;
  for (int k = 0; k < MaxBoothRecords; ++k) {
    while (next_dropped < dropped.size() && dropped[next_dropped] < k) ++next_dropped;
    if (next_dropped < dropped.size() && dropped[next_dropped] == k) continue;
    kept.push_back(k);
  }
  return kept;
}

void move_marks(const std::vector<int>& kept, const std::uint8_t* old_marks,
                std::uint8_t* new_marks) {
  std::size_t j = 0;
  // With kept 0, 2, 3, 5, place 1 takes old mark 2; the places freed at the end become 0.
  for (; j < kept.size(); ++j) new_marks[j] = old_marks[kept[j]];
  std::memset(new_marks + j, 0, MaxBoothRecords - j);
}

VoterPass write_renumbered_voters(Console& console, DosFile& voters, DosFile& target,
                                  const std::vector<std::int64_t>& dropped, std::int64_t records) {
  const std::vector<int> kept = kept_mark_positions(dropped);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(block_records) * record_size);
  std::uint8_t marks[MaxBoothRecords];
  std::string record_dots;
  // One dot group for each dropped booth, written once per record: 2 dropped and 3 voters give 6.
  for (std::size_t d = 0; d < dropped.size(); ++d) record_dots += " . ";
  if (!dos_seek(voters, 0, SEEK_SET)) return VoterPass::read_failed;
  for (std::int64_t done = 0; done < records;) {
    std::size_t count = static_cast<std::size_t>(std::min(records - done, block_records));
    std::size_t bytes = count * record_size;
    // The voter file is locked: it cannot have got shorter, so a short read
    // is a failure, not the end.
    if (dos_read(voters, block.data(), bytes) != bytes) return VoterPass::read_failed;
    console_repeat(console, record_dots, count);
    for (std::size_t r = 0; r < count; ++r) {
      std::uint8_t* record_marks = block.data() + r * record_size + marks_offset;
      move_marks(kept, record_marks, marks);
      std::memcpy(record_marks, marks, MaxBoothRecords);
    }
    if (dos_write(target, block.data(), bytes) != bytes) return VoterPass::write_failed;
    pack_step_done();
    done += static_cast<std::int64_t>(count);
  }
  // The reads above end just past the last whole record, so the tail is copied from there without
  // a seek.
  std::int64_t tail = dos_file_length(voters) - records * static_cast<std::int64_t>(record_size);
  if (tail < 0) return VoterPass::read_failed;
  return copy_bytes(voters, target, tail, block);
}

// Lengths alone decide: what target already holds is not compared. With 100 bytes there and 130 in
// source, bytes 100 to 129 are added.
VoterPass append_tail(DosFile& source, DosFile& target) {
  std::int64_t have = dos_file_length(target);
  std::int64_t length = dos_file_length(source);
  if (have < 0 || length < 0) return VoterPass::read_failed;
  if (length <= have) return VoterPass::ok;
  if (!dos_seek(source, have, SEEK_SET)) return VoterPass::read_failed;
  if (!dos_seek(target, have, SEEK_SET)) return VoterPass::write_failed;
  std::vector<std::uint8_t> buffer(64 * 1024);
  return copy_bytes(source, target, length - have, buffer);
}
