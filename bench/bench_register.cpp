// Registering a caller at door start-up, worst case: the caller is new, so
// the whole voter file is scanned and a record appended. Compared with the
// machine's limit, reading the same file once in large blocks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/bench_size.h"
#include "bench/block_io.h"
#include "bench/fixtures.h"
#include "door/voter_store.h"

namespace {

// One voter file of 30000 records once the new caller is in: the other
// callers fill every place but the last.
struct VoterFixture {
  std::string dir = make_scratch_dir("register");
  // The door works in its data directory, on names relative to it.
  bool in_dir = ::chdir(dir.c_str()) == 0;
  std::string file = "TALLYBOX.USR";
  int others = bench_voter_count() - 1;
  bool ok = in_dir && write_voter_file(file, others);
  ~VoterFixture() { remove_scratch_dir(dir); }
};

VoterFixture& fixture() {
  static VoterFixture f;
  return f;
}

void BM_ReadVoterFileInBlocks(benchmark::State& state) {
  VoterFixture& f = fixture();
  if (!f.ok) state.SkipWithError("cannot write the voter file");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    bytes = read_in_blocks(f.file);
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes != static_cast<std::int64_t>(f.others) * 236) state.SkipWithError("short read");
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadVoterFileInBlocks)->Unit(benchmark::kMicrosecond);

void BM_RegisterNewCaller(benchmark::State& state) {
  VoterFixture& f = fixture();
  const OpenWait policy;
  for (auto _ : state) {
    VoterRecord record;
    std::int16_t index = -1;
    const VoterStatus status = register_voter_record(f.file, "A New Caller", record, index, policy);
    state.PauseTiming();
    if (status != VoterStatus::ok || index != f.others) state.SkipWithError("not appended last");
    if (::truncate(f.file.c_str(), static_cast<off_t>(f.others) * 236) != 0) {
      state.SkipWithError("cannot take the new record off again");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterNewCaller)->Unit(benchmark::kMicrosecond);

// Not a target: the caller who is already there, last, for comparison.
void BM_RegisterLastCaller(benchmark::State& state) {
  VoterFixture& f = fixture();
  const OpenWait policy;
  const std::string last = fixture_caller_name(f.others - 1);
  for (auto _ : state) {
    VoterRecord record;
    std::int16_t index = -1;
    if (register_voter_record(f.file, last, record, index, policy) != VoterStatus::ok ||
        index != f.others - 1) {
      state.SkipWithError("caller not found last");
    }
  }
}
BENCHMARK(BM_RegisterLastCaller)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
