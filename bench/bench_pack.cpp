// PACK of a full database, 200 booths of which 100 are deleted and 30000
// callers whose marks all move, as tallymaint runs it (its console going
// nowhere). Compared with copying both files once in large blocks; and, since
// PACK makes its result durable, also with a copy that is flushed to the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/bench_size.h"
#include "bench/block_io.h"
#include "bench/fixtures.h"
#include "utils/console.h"
#include "utils/maint_names.h"
#include "utils/pack.h"

namespace {

struct PackFixture {
  std::string dir = make_scratch_dir("pack");
  std::string booths = dir + "/TALLYBOX.QST";
  std::string voters = dir + "/TALLYBOX.USR";
  int voter_count = bench_voter_count();

  // Fresh files, already on the disk, so that a run pays only for its own
  // writes.
  bool write() {
    return write_booth_file(booths, BenchBoothCount, BenchDeletedBooths) &&
           write_voter_file(voters, voter_count) && flushed(booths) && flushed(voters);
  }
  static bool flushed(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
  }
  ~PackFixture() { remove_scratch_dir(dir); }
};

PackFixture& fixture() {
  static PackFixture f;
  return f;
}

void copy_both(benchmark::State& state, bool flush) {
  PackFixture& f = fixture();
  if (!f.write()) state.SkipWithError("cannot write the data files");
  for (auto _ : state) {
    // Into new files, as PACK writes new files (and so that no truncation
    // of an old copy is paid for).
    state.PauseTiming();
    ::unlink((f.dir + "/copy.qst").c_str());
    ::unlink((f.dir + "/copy.usr").c_str());
    state.ResumeTiming();
    if (!copy_in_blocks(f.booths, f.dir + "/copy.qst", flush) ||
        !copy_in_blocks(f.voters, f.dir + "/copy.usr", flush)) {
      state.SkipWithError("copy failed");
    }
  }
}

void BM_CopyBothFiles(benchmark::State& state) {
  copy_both(state, false);
}
BENCHMARK(BM_CopyBothFiles)->Unit(benchmark::kMillisecond);

void BM_CopyBothFilesDurably(benchmark::State& state) {
  copy_both(state, true);
}
BENCHMARK(BM_CopyBothFilesDurably)->Unit(benchmark::kMillisecond);

void BM_Pack(benchmark::State& state) {
  PackFixture& f = fixture();
  // tallymaint works in its data directory, on names relative to it.
  if (::chdir(f.dir.c_str()) != 0) state.SkipWithError("no data directory");
  Console console;
  console.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const MaintNames names = maint_names("");
  for (auto _ : state) {
    state.PauseTiming();
    if (!f.write()) state.SkipWithError("cannot write the data files");
    state.ResumeTiming();
    const int result = pack_database(console, names);
    state.PauseTiming();
    if (result != maint_exit_completed) state.SkipWithError("PACK failed");
    struct stat after {};
    if (::stat(f.booths.c_str(), &after) != 0 ||
        after.st_size != (BenchBoothCount - BenchDeletedBooths) * 613) {
      state.SkipWithError("PACK kept the wrong booths");
    }
    state.ResumeTiming();
  }
  ::close(console.fd);
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
