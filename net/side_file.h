// The side file BASE.NET in the data directory: the verified, merged network
// state of one networked base, with what this system did with each question.
// Written only by tallynet while it holds the booth file's lock, always whole
// (written beside and renamed into place); the door only reads it.
//
//   8 bytes "TALLYSID", u16 format version (1), address self,
//   u32 next serial, u64 exports so far,
//   u32 n, n x (address sender, u64 time of its last file read),
//   u32 m, m x (question, u8 place),
//   u32 k, k x entry (entry_codec.h),
//   u32 CRC-32 of every byte before it
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "net/poll_state.h"

/// What this system did with a question of another origin.
enum class LocalPlace : std::uint8_t {
  none = 0,       // not handled yet
  placed = 1,     // appended to the booth file
  waiting = 2,    // no room in the booth file yet
  dismissed = 3,  // closed, or removed here by the sysop: never appended again
};

struct SideState {
  FtnAddress self;
  std::uint32_t next_serial = 1;
  std::uint64_t exports = 0;
  std::map<FtnAddress, std::uint64_t> heard;  // sender -> when its last file was read
  std::map<QuestionId, LocalPlace> places;
  PollState poll;
};

enum class SideStatus { ok, not_found, damaged, io_error };

const char* side_status_text(SideStatus status);

constexpr std::size_t MaxSideFileSize = 64u << 20;

/// "<data_dir>/<BASE>.NET", found without regard to letter case.
std::string side_file_path(const std::string& data_dir, const std::string& base);

std::vector<std::uint8_t> encode_side(const SideState& state);
SideStatus decode_side(const std::uint8_t* data, std::size_t size, SideState& state);

/// Reads the side file; a missing file gives not_found and an empty state.
SideStatus read_side_file(const std::string& path, SideState& state);

/// Writes the side file whole (see file_bytes.h). The caller holds the booth
/// file's lock.
bool write_side_file(const std::string& path, const SideState& state, std::string& error);
