// Helpers shared by the door's tests: a scratch data directory, whole files
// read and written as bytes, and records built in one line.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "common/voter_record.h"

/// A fresh directory under the system's temporary directory, removed again
/// at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    // `mkdtemp` replaces the six X's in place, so it needs a writable string; `path_` stays empty
    // if it fails.
    std::string pattern = (std::filesystem::temp_directory_path() / "door-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the directory while the other object still used it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read_bytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  // Old contents are dropped, and the stream closes on return, so a program started afterwards
  // reads the new bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool file_exists(const std::string& path) {
  return std::filesystem::exists(path);
}

/// A question with its answers and their votes; total_votes is their sum
/// unless `total` is given.
inline BoothRecord make_booth(const std::string& question,
                              std::initializer_list<const char*> answers,
                              std::initializer_list<int> votes = {}, int total = -1) {
  BoothRecord record;
  set_field_text(record.question, question);
  int k = 0;
  for (const char* answer : answers) set_field_text(record.answers[k++], answer);
  // `k` has counted the answers; it is then reset to place the votes by the same positions.
  record.answer_count = static_cast<std::int16_t>(k);
  int sum = 0;
  k = 0;
  for (int v : votes) {
    record.votes[k++] = static_cast<std::int16_t>(v);
    sum += v;
  }
  // A `total` of 0 counts as given; only a negative one selects the sum, so {0, 3} gives 3.
  record.total_votes = static_cast<std::int16_t>(total >= 0 ? total : sum);
  set_field_text(record.creator, "Test Sysop");
  // A fixed time lets two records built from the same arguments be compared byte for byte.
  record.created = 787000000;
  return record;
}

inline std::string booth_bytes(const BoothRecord& record) {
  // The length is passed explicitly because records can contain zero bytes.
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string booth_file_bytes(const std::vector<BoothRecord>& records) {
  std::string bytes;
  // The order matters: a record's index here is the position that voters' marks refer to.
  for (const BoothRecord& record : records) bytes += booth_bytes(record);
  return bytes;
}

inline BoothRecord booth_at(const std::string& file_bytes, int n) {
  // `n` counts from 0 and is not checked, so the caller must know that the file holds more than
  // `n` records.
  return decode_booth(reinterpret_cast<const std::uint8_t*>(file_bytes.data()) +
                      n * BoothRecordSize);
}

inline VoterRecord make_voter(const std::string& name, std::initializer_list<int> voted = {}) {
  VoterRecord record;
  set_field_text(record.voter_name, name);
  // `voted` lists question positions, not flags: {0} marks the first question.
  for (int n : voted) record.voted[n] = 1;
  return record;
}

inline std::string voter_bytes(const VoterRecord& record) {
  std::uint8_t bytes[VoterRecordSize];
  encode_voter(record, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline VoterRecord voter_at(const std::string& file_bytes, int i) {
  // As with `booth_at`, the range is the caller's to ensure.
  return decode_voter(reinterpret_cast<const std::uint8_t*>(file_bytes.data()) +
                      static_cast<std::size_t>(i) * VoterRecordSize);
}
