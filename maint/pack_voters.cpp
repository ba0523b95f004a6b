#include "maint/pack_voters.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/step_seam.h"
#include "common/voter_record.h"
#include "maint/backup_crc.h"
#include "tools/progress_line.h"

namespace {

// Records moved per read and write: a system call costs more than the work
// on a record, so the pass goes by blocks of about a megabyte (a quarter
// megabyte cost PACK without its backup about 0.5 ms more on 30000 callers).
constexpr std::int64_t block_records = 4096;
constexpr std::size_t record_size = VoterRecordSize;
constexpr std::size_t marks_offset = VoterNameFieldSize;

VoterPass copy_bytes(DosFile& source, DosFile& target, std::int64_t count,
                     std::vector<std::uint8_t>& buffer, std::uint32_t* crc) {
  while (count > 0) {
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size())));
    if (dos_read(source, buffer.data(), want) != want) return VoterPass::read_failed;
    if (crc != nullptr) *crc = backup_crc32c(*crc, buffer.data(), want);
    if (dos_write(target, buffer.data(), want) != want) return VoterPass::write_failed;
    maint_step_done();
    count -= static_cast<std::int64_t>(want);
  }
  return VoterPass::ok;
}

// Where byte `b` of a word lies in memory.
constexpr int byte_shift(std::size_t b) {
  return 8 * static_cast<int>(std::endian::native == std::endian::little ? b : 7 - b);
}

}  // namespace

std::vector<std::uint8_t> kept_mark_positions(const std::vector<std::int64_t>& dropped) {
  std::vector<std::uint8_t> kept;
  std::size_t next_dropped = 0;
  for (int k = 0; k < MaxBoothRecords; ++k) {
    while (next_dropped < dropped.size() && dropped[next_dropped] < k) ++next_dropped;
    if (next_dropped < dropped.size() && dropped[next_dropped] == k) continue;
    kept.push_back(static_cast<std::uint8_t>(k));
  }
  return kept;
}

void move_marks(const std::vector<std::uint8_t>& kept, const std::uint8_t* old_marks,
                std::uint8_t* new_marks) {
  // Eight marks are gathered into one word before it is stored: the moves
  // are most of PACK's own work, and a store per mark costs more than the
  // shifts. The local array cannot overlap the marks read, so the table
  // stays in registers.
  std::uint64_t moved[(MaxBoothRecords + 7) / 8] = {};
  const std::uint8_t* from = kept.data();
  const std::size_t count = kept.size();
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    std::uint64_t word = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      word |= static_cast<std::uint64_t>(old_marks[from[j + b]]) << byte_shift(b);
    }
    moved[j / 8] = word;
  }
  for (; j < count; ++j) {
    moved[j / 8] |= static_cast<std::uint64_t>(old_marks[from[j]]) << byte_shift(j % 8);
  }
  std::memcpy(new_marks, moved, MaxBoothRecords);
}

MarkMoves mark_moves(const std::vector<std::int64_t>& dropped) {
  MarkMoves moves;
  moves.kept = kept_mark_positions(dropped);
  const std::vector<std::uint8_t>& kept = moves.kept;
  constexpr std::uint8_t last_load = MaxBoothRecords - 16;  // no load past the marks
  for (std::size_t j = 0; j < kept.size();) {
    const std::size_t chunk_end = std::min(kept.size(), (j / 16 + 1) * 16);
    MarkWindow window;
    window.chunk = static_cast<std::uint8_t>(j / 16);
    window.from = std::min(kept[j], last_load);
    std::memset(window.take, 0x80, sizeof window.take);
    // The positions rise: every one from j on lies at or after `from`.
    for (; j < chunk_end && kept[j] < window.from + 16; ++j) {
      window.take[j % 16] = static_cast<std::uint8_t>(kept[j] - window.from);
    }
    moves.windows.push_back(window);
  }
  return moves;
}

namespace {

#if defined(__x86_64__)
__attribute__((target("ssse3"))) void shuffle_marks(const MarkMoves& moves,
                                                    const std::uint8_t* old_marks,
                                                    std::uint8_t* new_marks) {
  // Every old mark is read before the first new one is stored: the two may
  // be one array.
  alignas(16) std::uint8_t moved[(MaxBoothRecords + 15) / 16 * 16] = {};
  __m128i gathered = _mm_setzero_si128();
  std::uint8_t chunk = 0;
  for (const MarkWindow& window : moves.windows) {
    if (window.chunk != chunk) {
      _mm_store_si128(reinterpret_cast<__m128i*>(moved + 16 * chunk), gathered);
      gathered = _mm_setzero_si128();
      chunk = window.chunk;
    }
    const __m128i loaded =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(old_marks + window.from));
    const __m128i take = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window.take));
    gathered = _mm_or_si128(gathered, _mm_shuffle_epi8(loaded, take));
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(moved + 16 * chunk), gathered);
  std::memcpy(new_marks, moved, MaxBoothRecords);
}

bool has_byte_shuffle() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void move_marks_fast(const MarkMoves& moves, const std::uint8_t* old_marks,
                     std::uint8_t* new_marks) {
#if defined(__x86_64__)
  if (has_byte_shuffle()) {
    shuffle_marks(moves, old_marks, new_marks);
    return;
  }
#endif
  move_marks(moves.kept, old_marks, new_marks);
}

VoterPass write_renumbered_voters(ToolConsole& console, DosFile& voters, DosFile& target,
                                  const std::vector<std::int64_t>& dropped, std::int64_t records,
                                  std::uint32_t* crc) {
  if (crc != nullptr) *crc = 0;
  const MarkMoves moves = mark_moves(dropped);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(block_records) * record_size);
  if (!dos_seek(voters, 0, SEEK_SET)) return VoterPass::read_failed;
  ProgressLine progress;
  progress_start(progress, console, "User Record(s)", records);
  for (std::int64_t done = 0; done < records;) {
    std::size_t count = static_cast<std::size_t>(std::min(records - done, block_records));
    std::size_t bytes = count * record_size;
    // The voter file is locked: it cannot have got shorter, so a short read
    // is a failure, not the end.
    if (dos_read(voters, block.data(), bytes) != bytes) return VoterPass::read_failed;
    if (crc != nullptr) *crc = backup_crc32c(*crc, block.data(), bytes);
    for (std::size_t r = 0; r < count; ++r) {
      std::uint8_t* record_marks = block.data() + r * record_size + marks_offset;
      move_marks_fast(moves, record_marks, record_marks);
    }
    if (dos_write(target, block.data(), bytes) != bytes) return VoterPass::write_failed;
    // The disk writes while the next block is made, not all at the end.
    dos_start_write_back(target);
    maint_step_done();
    done += static_cast<std::int64_t>(count);
    progress_update(progress, done);
  }
  progress_end(progress);
  std::int64_t tail = dos_file_length(voters) - records * static_cast<std::int64_t>(record_size);
  if (tail < 0) return VoterPass::read_failed;
  return copy_bytes(voters, target, tail, block, crc);
}
