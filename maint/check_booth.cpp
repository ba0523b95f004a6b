/*
 * Walks the raw bytes of a booth file one record at a time and appends a finding for what it meets
 * wrong. The text, count and flag checks run in that order on a record and share a RecordCheck,
 * which carries the file name, the record number and the findings list, so they need only say what
 * is wrong. Fields are read at their offsets in the bytes. A piece left over at the end is
 * reported last, which keeps the findings in file order.
 */
#include "maint/check_booth.h"

#include <cstring>

#include "common/booth_bytes.h"
#include "common/booth_record.h"
#include "common/little_endian.h"

namespace {

// The cast brings the sign back: bytes FF FF give -1, not 65535, and the checks for negative
// counts rest on that.
std::int16_t int16_at(const std::uint8_t* record, std::size_t offset) {
  return static_cast<std::int16_t>(get_le16(record + offset));
}

bool has_nul(const std::uint8_t* field, std::size_t size) {
  return std::memchr(field, 0, size) != nullptr;
}

// Holds references only, so it must not outlive the arguments of check_booth_bytes; it is made
// anew for each record.
struct RecordCheck {
  const std::string& file;
  std::int64_t n;
  CheckFindings& findings;
  void add(const std::string& what) { findings.push_back({file, n, what}); }
};

void check_texts(RecordCheck& check, const std::uint8_t* record) {
  if (!has_nul(record, QuestionFieldSize)) check.add("the question has no NUL in its field");
  for (int k = 0; k < MaxAnswers; ++k) {
    if (!has_nul(record + BoothAnswersOffset + static_cast<std::size_t>(k) * AnswerFieldSize,
                 AnswerFieldSize)) {
      check.add("answer slot " + std::to_string(k + 1) + " has no NUL in its field");
    }
  }
  if (!has_nul(record + BoothCreatorOffset, CreatorFieldSize)) {
    check.add("the creator has no NUL in its field");
  }
}

void check_counts(RecordCheck& check, const std::uint8_t* record) {
  const int answer_count = int16_at(record, BoothAnswerCountOffset);
  const bool count_sound = answer_count >= 0 && answer_count <= MaxAnswers;
  if (!count_sound) {
    check.add("answer_count is " + std::to_string(answer_count) + ", outside 0 to 15");
  }
  // Clamped so that the loop stays inside the votes of this record: 16 is read as 15 answers, -1
  // as none.
  const int in_use = answer_count < 0 ? 0 : answer_count > MaxAnswers ? MaxAnswers : answer_count;
  long sum = 0;
  for (int k = 0; k < in_use; ++k) {
    const int votes = int16_at(record, BoothVotesOffset + 2 * static_cast<std::size_t>(k));
    if (votes < 0) {
      check.add("answer " + std::to_string(k + 1) + " has " + std::to_string(votes) + " votes");
    }
    // A negative count is added as it stands: -5 and 2 against a total of -3 is reported for its
    // signs, not for its sum.
    sum += votes;
  }
  const int total = int16_at(record, BoothTotalVotesOffset);
  if (total < 0) check.add("total_votes is " + std::to_string(total));
  // With answer_count out of range it is not known which votes count; that
  // fault is reported above and not once more as a sum.
  if (count_sound && sum != total) {
    check.add("the votes of the answers add up to " + std::to_string(sum) + ", total_votes is " +
              std::to_string(total));
  }
}

void check_flags(RecordCheck& check, const std::uint8_t* record) {
  struct Flag {
    const char* name;
    std::size_t offset;
  };
  const Flag flags[] = {{"allow_add", BoothAllowAddOffset},
                        {"mandatory", BoothMandatoryOffset},
                        {"deleted", BoothDeletedOffset}};
  for (const Flag& flag : flags) {
    const int value = record[flag.offset];
    if (value > 1)
      check.add(std::string(flag.name) + " is " + std::to_string(value) + ", not 0 or 1");
  }
}

}  // namespace

void check_booth_bytes(const std::string& file, const std::string& bytes, CheckFindings& findings) {
  const std::int64_t count = booth_record_count(static_cast<std::int64_t>(bytes.size()));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::int64_t n = 0; n < count; ++n) {
    RecordCheck check{file, n, findings};
    // Said once, at the first record past the limit: with 203 records it comes at n = 200 and
    // counts 203 - 200 - 1 = 2 after it. The later ones still go through the field checks below.
    if (n == MaxBoothRecords) {
      const std::int64_t after = count - n - 1;
      check.add((after == 0 ? std::string("this record lies")
                            : "this record and the " + std::to_string(after) + " after it lie") +
                " beyond the 200th: the door never shows them and no caller's marks reach them");
    }
    const std::uint8_t* record = data + n * static_cast<std::int64_t>(BoothRecordSize);
    check_texts(check, record);
    check_counts(check, record);
    check_flags(check, record);
  }
  // The piece takes the number after the last whole record: three records and 100 bytes are
  // reported as record 3.
  const std::size_t rest = bytes.size() % BoothRecordSize;
  if (rest != 0) {
    findings.push_back(
        {file, count,
         "the file ends in " + std::to_string(rest) + " byte(s) that are not a whole record"});
  }
}
