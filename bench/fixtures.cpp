/*
 * Builds the voter and booth files of a benchmark in memory, one fixed-size record after another,
 * and writes each file in a single call; it also makes and removes the directories they live in.
 * The field values follow from the arguments and the record's position alone, so equal arguments
 * give equal fixtures.
 */
#include "bench/fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/booth_record.h"
#include "common/voter_record.h"

namespace {

bool write_all(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and the close counts too: buffered bytes may
  // reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

std::string fixture_caller_name(int i) {
  char name[24];
  std::snprintf(name, sizeof name, "Caller %05d", i);
  return name;
}

bool write_voter_file(const std::string& path, int count, const std::string& last_name) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * VoterRecordSize);
  for (int i = 0; i < count; ++i) {
    VoterRecord record;
    const bool last = i == count - 1 && !last_name.empty();
    set_field_text(record.voter_name, last ? last_name : fixture_caller_name(i));
    // Caller 4 starts at 4 % 3 = 1 and marks booths 1, 4, 7 and so on; three callers in a row
    // cover every booth once.
    for (int n = i % 3; n < MaxBoothRecords; n += 3) record.voted[n] = 1;
    encode_voter(record, bytes.data() + static_cast<std::size_t>(i) * VoterRecordSize);
  }
  return write_all(path, bytes);
}

bool write_booth_file(const std::string& path, int count, int deleted) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * BoothRecordSize);
  int deleted_so_far = 0;
  for (int n = 0; n < count; ++n) {
    BoothRecord record;
    char text[80];
    std::snprintf(text, sizeof text, "Question number %d: which of these do you like best?", n);
    set_field_text(record.question, text);
    record.answer_count = MaxAnswers;
    for (int k = 0; k < MaxAnswers; ++k) {
      std::snprintf(text, sizeof text, "Answer %d of question %d", k + 1, n);
      set_field_text(record.answers[k], text);
      // Votes stay between 0 and 39: question 30 gets 30 to 39 for its first ten answers, then 0
      // to 4, 355 in total, so the sum fits 16 bits.
      record.votes[k] = static_cast<std::int16_t>((n + k) % 40);
      record.total_votes = static_cast<std::int16_t>(record.total_votes + record.votes[k]);
    }
    record.allow_add = 0;
    // Only odd positions qualify, so at most count / 2 records are deleted, however large
    // `deleted` is.
    if (n % 2 == 1 && deleted_so_far < deleted) {
      record.deleted = 1;
      ++deleted_so_far;
    }
    set_field_text(record.creator, "Sysop");
    record.created = 1700000000u + static_cast<std::uint32_t>(n);
    encode_booth(record, bytes.data() + static_cast<std::size_t>(n) * BoothRecordSize);
  }
  return write_all(path, bytes);
}

std::string make_scratch_dir(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/tallybench-" + tag + "-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable copy that ends in a null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return "";
  return buffer.data();
}

void remove_scratch_dir(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}
