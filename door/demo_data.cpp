/*
 * Builds a small sample board on disk: a configuration file, a voter file and a booth file. The
 * booth records and the voters' marks are both worked out from the one Samples table, so the
 * counts and the marks behind them agree. make_demo_data drives the rest, and treats an existing
 * booth file as the sign that the directory is already set up.
 */
#include "door/demo_data.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/booth_record.h"
#include "common/voter_record.h"
#include "platform/dos_env.h"
#include "platform/dos_file.h"

namespace {

// The votes run parallel to the answers: sample_record reads votes[k] for each answer k, so the
// list must be at least as long as answers.
struct SampleQuestion {
  const char* question;
  std::vector<const char*> answers;
  std::vector<int> votes;
  bool allow_add;
};

// The order here is the order of the records in the booth file and of the marks in each voter
// record. The totals are 13, 17, 0 and 18.
const SampleQuestion Samples[] = {
    {"Which editor do you write your messages in?",
     {"The BBS's full-screen editor", "The line editor", "An offline reader"},
     {7, 2, 4},
     true},
    {"How do you reach this board most of the time?",
     {"Telnet client", "SyncTERM", "A real modem, of course", "Web terminal"},
     {5, 9, 1, 2},
     false},
    {"What should the next door game be?",
     {"A space trading game", "A dungeon crawl", "Trivia", "Something else"},
     {0, 0, 0, 0},
     true},
    {"Best time of day to call?",
     {"Morning", "Afternoon", "Evening", "Late at night"},
     {1, 3, 6, 8},
     false},
};

BoothRecord sample_record(const SampleQuestion& sample, std::uint32_t created) {
  BoothRecord record;
  set_field_text(record.question, sample.question);
  record.answer_count = static_cast<std::int16_t>(sample.answers.size());
  // The total is summed from the answers as they are copied, so it cannot drift from them: 7, 2
  // and 4 give 13 for the first sample. A sample must not have more answers than the record has
  // places.
  for (std::size_t k = 0; k < sample.answers.size(); ++k) {
    set_field_text(record.answers[k], sample.answers[k]);
    record.votes[k] = static_cast<std::int16_t>(sample.votes[k]);
    record.total_votes = static_cast<std::int16_t>(record.total_votes + sample.votes[k]);
  }
  record.allow_add = sample.allow_add ? 1 : 0;
  set_field_text(record.creator, "Tallybox Demo");
  record.created = created;
  return record;
}

// The callers behind the sample counts: caller i has voted on every question
// that counts more than i votes, so that each count has its marks (CHECK
// finds the demo board sound) and a newcomer still has questions to vote on.
std::string sample_voters() {
  // Ends up as the largest total, 18 here, which is just enough callers to account for the busiest
  // question.
  int callers = 0;
  for (const SampleQuestion& sample : Samples) {
    int total = 0;
    for (int votes : sample.votes) total += votes;
    callers = std::max(callers, total);
  }
  std::string voters;
  for (int i = 0; i < callers; ++i) {
    VoterRecord voter;
    // snprintf cuts the name to the field and always ends it with a null byte. Numbering from 1
    // gives each caller a different name.
    std::snprintf(voter.voter_name, sizeof voter.voter_name, "Sample Caller %d", i + 1);
    int p = 0;
    for (const SampleQuestion& sample : Samples) {
      int total = 0;
      for (int votes : sample.votes) total += votes;
      // Marks the first total callers, so question one gets marks from i = 0 to 12, which is 13.
      // The last caller, i = 17, has voted only on the fourth question, and nobody on the third.
      // The index p must follow the order in which the booth records are written.
      voter.voted[p++] = i < total ? 1 : 0;
    }
    std::uint8_t bytes[VoterRecordSize];
    encode_voter(voter, bytes);
    voters.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  return voters;
}

bool write_file(const std::string& name, const std::string& bytes, std::string& error) {
  DosFile file;
  if (dos_open(name, "wb", file) != DosStatus::ok) {
    error = "cannot create " + name;
    return false;
  }
  // The result is kept rather than returned at once, so that the file is closed after a short
  // write too.
  const bool written = dos_write(file, bytes.data(), bytes.size()) == bytes.size();
  // Closing comes first in the condition so that it runs either way; a failed close counts as a
  // failed write, because data may only reach the disk then.
  if (dos_close(file) != DosStatus::ok || !written) {
    error = "cannot write " + name;
    return false;
  }
  return true;
}

}  // namespace

std::string demo_directory() {
  // A variable that is set but empty counts as not set. Without a usable HOME the directory is
  // made under the current one.
  if (auto dir = dos_getenv("TALLY_DEMO_DIR"); dir && !dir->empty()) return *dir;
  const auto home = dos_getenv("HOME");
  return (home && !home->empty() ? *home : std::string(".")) + "/.tallybox-demo";
}

bool make_demo_data(const std::string& dir, std::string& error) {
  // An existing directory is fine. Only the last part of the path is created, so a missing parent
  // is reported as an error.
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    error = "cannot create " + dir + ": " + std::strerror(errno);
    return false;
  }
  const std::string booth_name = dir + "/TALLYBOX.QST";
  // Leaves the votes and questions of earlier runs untouched.
  if (dos_file_exists(booth_name)) return true;

  std::string booths;
  // Read once, so all the samples carry the same creation time.
  const auto now = static_cast<std::uint32_t>(dos_time_now());
  for (const SampleQuestion& sample : Samples) {
    std::uint8_t bytes[BoothRecordSize];
    encode_booth(sample_record(sample, now), bytes);
    booths.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  // The three writes below stop at the first failure, so error names the file that failed and the
  // booth file is not written after an earlier one went wrong. The next run then starts over.
  const std::string config =
      "; Tallybox demonstration set-up, made by tallybox-demo.\r\n"
      "ViewUnanswered Yes   ; R shows every question, voted on or not\r\n"
      "AllowAdd Yes\r\n"
      "SysopName Demo Sysop\r\n"
      "SystemName Tallybox Demo BBS\r\n";
  // The voter file first: a booth file alone would be taken for a demo
  // made already, with counts that no marks back.
  return write_file(dir + "/Tallybox.CFG", config, error) &&
         write_file(dir + "/TALLYBOX.USR", sample_voters(), error) &&
         write_file(booth_name, booths, error);
}
