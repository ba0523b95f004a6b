/*
 * Goes once through the voter records, looking for repeated names and for marks past the end of
 * the booth file, then for a piece of a record at the end. The caller supplies the number of whole
 * booth records, so the booth file has to be measured first.
 */
#include "maint/check_voter.h"

#include <string_view>
#include <unordered_map>

#include "common/voter_record.h"

void check_voter_bytes(const std::string& file, const std::string& bytes,
                       std::int64_t booth_records, CheckFindings& findings) {
  const std::int64_t count = voter_record_count(static_cast<std::int64_t>(bytes.size()));
  // The keys point into `bytes`, which must stay unchanged while the map is in use.
  std::unordered_map<std::string_view, std::int64_t> first_with_name;
  first_with_name.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const char* record = bytes.data() + i * static_cast<std::int64_t>(VoterRecordSize);
    const std::string_view name = field_text(record, VoterNameFieldSize);
    // emplace keeps the first entry, so a third record of a name is also reported against the
    // first.
    auto [at, inserted] = first_with_name.emplace(name, i);
    if (!inserted) {
      findings.push_back({file, i, "the same name as voter record " + std::to_string(at->second)});
    }
    const auto* marks = reinterpret_cast<const std::uint8_t*>(record + VoterNameFieldSize);
    int beyond = 0;
    int first_beyond = -1;
    // With 200 or more booths the loop does not run.
    for (std::int64_t n = booth_records; n < MaxBoothRecords; ++n) {
      if (marks[n] == 0) continue;
      if (first_beyond < 0) first_beyond = static_cast<int>(n);
      ++beyond;
    }
    if (beyond > 0) {
      findings.push_back({file, i,
                          std::to_string(beyond) + " mark(s) for booth positions from " +
                              std::to_string(first_beyond) + " on, beyond the booth file's " +
                              std::to_string(booth_records) + " record(s)"});
    }
  }
  const std::size_t rest = bytes.size() % VoterRecordSize;
  if (rest != 0) {
    findings.push_back(
        {file, count,
         "the file ends in " + std::to_string(rest) + " byte(s) that are not a whole record"});
  }
}
