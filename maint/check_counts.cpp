/*
 * Tallies the marks of the voter file by booth position, then compares each tally with the total
 * stored in the booth record at that position. Records and positions correspond by number alone,
 * so a shifted record would be measured against another question's marks.
 */
#include "maint/check_counts.h"

#include <cstdint>
#include <vector>

#include "common/booth_record.h"
#include "common/voter_record.h"

void check_counts_against_marks(const std::string& booth_file, const std::string& booth_bytes,
                                const std::string& voter_bytes, CheckFindings& findings) {
  std::vector<int> marks(MaxBoothRecords, 0);
  // Steps over whole records only; a piece at the end is never decoded.
  for (std::size_t at = 0; at + VoterRecordSize <= voter_bytes.size(); at += VoterRecordSize) {
    const VoterRecord voter =
        decode_voter(reinterpret_cast<const std::uint8_t*>(voter_bytes.data() + at));
    for (std::size_t p = 0; p < marks.size(); ++p) marks[p] += voter.voted[p] != 0 ? 1 : 0;
  }
  const std::int64_t records = booth_record_count(static_cast<std::int64_t>(booth_bytes.size()));
  for (int p = 0; p < records && p < MaxBoothRecords; ++p) {
    const BoothRecord record =
        decode_booth(reinterpret_cast<const std::uint8_t*>(booth_bytes.data()) +
                     static_cast<std::size_t>(p) * BoothRecordSize);
    // Counters that do not agree among themselves are the booth checks'
    // finding already.
    int sum = 0;
    for (int k = 0; k < record.answer_count && k < MaxAnswers; ++k) sum += record.votes[k];
    const int total = record.total_votes;
    if (total < 0 || sum != total) continue;
    const int marked = marks[static_cast<std::size_t>(p)];
    // At the ceiling only a surplus of marks is excused: a total of 32767 passes with 32768 marked
    // but is a finding with 32766.
    if (total == marked || (total == INT16_MAX && marked > total)) continue;
    findings.push_back({booth_file, p,
                        "\"" + std::string(field_text(record.question)) + "\" counts " +
                            std::to_string(total) + " vote(s) but " + std::to_string(marked) +
                            " caller(s) are marked as having voted on it"});
  }
}
