// One vote as the door casts it (door_vote.h): the booth record updated in
// place and the caller's mark set in the voter file inside the booth file's
// exclusive hold, with the vote's intent written before and marked done after. Compared with the
// same change made as one SQLite transaction.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "bench/bench_size.h"
#include "bench/door_vote.h"
#include "bench/fixtures.h"
#include "bench/sqlite_vote.h"
#include "common/booth_record.h"
#include "door/booth_store.h"

namespace {

// The fixture's callers without marks: each votes once on every question.
bool write_unmarked_voters(const std::string& path, int count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * VoterRecordSize);
  for (int i = 0; i < count; ++i) {
    VoterRecord record;
    set_field_text(record.voter_name, fixture_caller_name(i));
    std::uint8_t out[VoterRecordSize];
    encode_voter(record, out);
    bytes.append(reinterpret_cast<const char*>(out), sizeof out);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

struct VoteFixture {
  std::string dir = make_scratch_dir("vote");
  // The door works in its data directory, on names relative to it.
  bool in_dir = ::chdir(dir.c_str()) == 0;
  std::string booths = "TALLYBOX.QST";
  std::string voters = "TALLYBOX.USR";
  int voter_count = bench_voter_count();
  bool ok = in_dir && write_booth_file(booths, BenchBoothCount, 0) &&
            write_unmarked_voters(voters, voter_count);
  ~VoteFixture() { remove_scratch_dir(dir); }
};

// The sum of every question's total, read through the door's own scan.
std::int64_t total_of_all(const std::string& booths) {
  std::vector<ScannedBooth> records;
  std::int64_t total = 0;
  if (scan_booths(booths, records, OpenWait{}) != BoothStatus::ok) return -1;
  for (const ScannedBooth& booth : records) total += booth.record.total_votes;
  return total;
}

VoteFixture& fixture() {
  static VoteFixture f;
  return f;
}

void BM_DoorVote(benchmark::State& state) {
  VoteFixture& f = fixture();
  if (!f.ok) state.SkipWithError("cannot write the data files");
  const OpenWait policy;
  const BoardFiles files = board_files(f.booths, f.voters);
  KeptFixedRecord kept;
  const std::int64_t before = total_of_all(f.booths);
  // The questions as the voting screen showed them.
  std::vector<ScannedBooth> seen;
  scan_booths(f.booths, seen, policy);
  if (seen.size() != BenchBoothCount) state.SkipWithError("cannot read the questions");
  std::int64_t votes = 0;
  // Counted over every run the library makes of this function: a caller
  // votes once on each question.
  static std::int64_t cast = 0;
  for (auto _ : state) {
    // Round the questions, so that no 16-bit count overflows however long
    // the run.
    const int n = static_cast<int>(cast % BenchBoothCount);
    const int k = static_cast<int>(cast / BenchBoothCount % MaxAnswers);
    // The next caller from the end of the file (as register_voter left
    // them) after every round of the questions.
    const int caller = f.voter_count - 1 - static_cast<int>(cast / BenchBoothCount % f.voter_count);
    ++cast;
    VoterRecord voter;
    set_field_text(voter.voter_name, fixture_caller_name(caller));
    auto voter_index = static_cast<std::int16_t>(caller);
    if (!door_vote(files, kept, n, seen[n].record, k, voter, voter_index, policy)) {
      state.SkipWithError("vote failed");
      break;
    }
    ++votes;
  }
  fixed_record_let_go(kept);
  if (total_of_all(f.booths) != before + votes) state.SkipWithError("votes lost");
  state.SetItemsProcessed(votes);
}
BENCHMARK(BM_DoorVote)->Unit(benchmark::kMicrosecond);

// Not a target: the fewest system calls the same semantics allow (open, share
// lock, a check that the name still stands for the file, positioned read and
// write, close, on both files, the voter file inside the booth file's hold),
// written straight to POSIX. It shows how close the door comes to what the
// operating system itself costs.
bool raw_open_locked(const char* name, int& fd) {
  fd = ::open(name, O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  struct stat open_info {
  }, name_info{};
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::fstat(fd, &open_info) != 0 ||
      ::stat(name, &name_info) != 0 || open_info.st_ino != name_info.st_ino) {
    ::close(fd);
    return false;
  }
  return true;
}

void BM_SystemCallFloorVote(benchmark::State& state) {
  VoteFixture& f = fixture();
  const off_t voter_offset = static_cast<off_t>(f.voter_count - 1) * VoterRecordSize;
  std::uint8_t booth[BoothRecordSize];
  std::uint8_t voter[VoterRecordSize];
  std::int64_t votes = 0;
  for (auto _ : state) {
    const int n = static_cast<int>(votes % BenchBoothCount);
    const off_t at = static_cast<off_t>(n) * BoothRecordSize;
    int booth_fd = -1;
    bool ok = raw_open_locked(f.booths.c_str(), booth_fd) &&
              ::pread(booth_fd, booth, sizeof booth, at) == sizeof booth;
    if (ok) {
      BoothRecord record = decode_booth(booth);
      ++record.votes[votes / BenchBoothCount % MaxAnswers];
      ++record.total_votes;
      encode_booth(record, booth);
      ok = ::pwrite(booth_fd, booth, sizeof booth, at) == sizeof booth;
    }
    // The mark, in the caller's record as the file holds it, while the
    // booth file is still held.
    int voter_fd = -1;
    ok = ok && raw_open_locked(f.voters.c_str(), voter_fd) &&
         ::pread(voter_fd, voter, sizeof voter, voter_offset) == sizeof voter;
    if (ok) {
      voter[VoterNameFieldSize + n] = 1;
      ok = ::pwrite(voter_fd, voter, sizeof voter, voter_offset) == sizeof voter;
    }
    if (voter_fd >= 0) ::close(voter_fd);
    if (booth_fd >= 0) ::close(booth_fd);
    if (!ok) state.SkipWithError("system call failed");
    ++votes;
  }
  state.SetItemsProcessed(votes);
}
BENCHMARK(BM_SystemCallFloorVote)->Unit(benchmark::kMicrosecond);

void BM_SqliteVote(benchmark::State& state) {
  VoteFixture& f = fixture();
  SqliteVoteDb db;
  if (!sqlite_vote_open(f.dir + "/votes.db", BenchBoothCount, f.voter_count, db)) {
    state.SkipWithError("cannot create the SQLite database");
    return;
  }
  std::uint8_t marks[200] = {};
  std::int64_t votes = 0;
  for (auto _ : state) {
    const int n = static_cast<int>(votes % BenchBoothCount);
    marks[n] = 1;
    if (!sqlite_vote(db, n, static_cast<int>(votes / BenchBoothCount % 15), f.voter_count - 1,
                     marks)) {
      state.SkipWithError("transaction failed");
      break;
    }
    ++votes;
  }
  std::int64_t total = 0;
  for (int n = 0; n < BenchBoothCount; ++n) total += sqlite_total_votes(db, n);
  if (total != votes) state.SkipWithError("votes lost");
  sqlite_vote_close(db);
  state.SetItemsProcessed(votes);
}
BENCHMARK(BM_SqliteVote)->Unit(benchmark::kMicrosecond);

// Not a target: SQLite used the way the door uses its files, the database
// opened for the one vote and closed again.
void BM_SqliteVoteOpenEachTime(benchmark::State& state) {
  VoteFixture& f = fixture();
  const std::string path = f.dir + "/votes-each.db";
  SqliteVoteDb db;
  if (!sqlite_vote_open(path, BenchBoothCount, f.voter_count, db)) {
    state.SkipWithError("cannot create the SQLite database");
    return;
  }
  sqlite_vote_close(db);
  std::uint8_t marks[200] = {};
  std::int64_t votes = 0;
  for (auto _ : state) {
    const int n = static_cast<int>(votes % BenchBoothCount);
    marks[n] = 1;
    if (!sqlite_vote_connect(path, db) ||
        !sqlite_vote(db, n, static_cast<int>(votes / BenchBoothCount % 15), f.voter_count - 1,
                     marks)) {
      state.SkipWithError("transaction failed");
      break;
    }
    sqlite_vote_close(db);
    ++votes;
  }
  state.SetItemsProcessed(votes);
}
BENCHMARK(BM_SqliteVoteOpenEachTime)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
