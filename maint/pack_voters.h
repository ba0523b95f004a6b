// The voter-file passes of PACK, on open files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos_file.h"
#include "tools/tool_console.h"

/// Where the marks of every caller come from once the booths at `dropped`
/// (positions of the old booth file, ascending) are gone: entry j is the old
/// position whose mark becomes mark j. The marks after the last entry are 0.
/// Marks exist for the first 200 positions only, so a dropped position at 200
/// or beyond moves no mark.
std::vector<std::uint8_t> kept_mark_positions(const std::vector<std::int64_t>& dropped);

/// One caller's marks moved through `kept` (from kept_mark_positions). The
/// two may be the same array: no mark moves up.
void move_marks(const std::vector<std::uint8_t>& kept, const std::uint8_t* old_marks,
                std::uint8_t* new_marks);

/// The moves of kept_mark_positions as a processor with a byte shuffle
/// makes them: 16 marks at a time, each 16 gathered from one or more loads
/// of 16 neighbouring old marks.
struct MarkWindow {
  std::uint8_t chunk = 0;  // the new marks 16 * chunk to 16 * chunk + 15
  std::uint8_t from = 0;   // the first of the 16 old marks loaded
  std::uint8_t take[16];   // for each new mark, which of them, or 0x80 for none
};
struct MarkMoves {
  std::vector<std::uint8_t> kept;   // kept_mark_positions
  std::vector<MarkWindow> windows;  // by chunk
};
MarkMoves mark_moves(const std::vector<std::int64_t>& dropped);

/// What move_marks does, by shuffles where the processor has them.
void move_marks_fast(const MarkMoves& moves, const std::uint8_t* old_marks,
                     std::uint8_t* new_marks);

enum class VoterPass { ok, read_failed, write_failed };

/// Writes the first `records` records of `voters` with their marks moved,
/// then whatever bytes follow them (a partial record) unchanged, to `target`
/// from its current position; on a terminal a progress line shows how far
/// it got (progress_line.h). `crc`, unless null, receives the CRC-32C of the
/// voter file as it was, every byte read, for the backup's manifest. Anything short of the whole
/// file is a failure: the result is to take the voter file's place.
VoterPass write_renumbered_voters(ToolConsole& console, DosFile& voters, DosFile& target,
                                  const std::vector<std::int64_t>& dropped, std::int64_t records,
                                  std::uint32_t* crc);
