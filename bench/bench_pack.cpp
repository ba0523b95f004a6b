// PACK of a full database, 200 booths of which 100 are deleted and 30000
// callers whose marks all move: in process with its console going nowhere,
// and as the sysop runs it, the built tallymaint on a pseudo-terminal read
// as fast as the terminal delivers and with its output to a file. Compared
// with copying both files once in large blocks; and, since PACK makes its
// result durable, with a copy flushed to the disk (both files and their
// directory).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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
        !copy_in_blocks(f.voters, f.dir + "/copy.usr", flush) ||
        (flush && !PackFixture::flushed(f.dir))) {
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

// The built tallymaint beside this program.
std::string tallymaint() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "tallymaint";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "tallymaint";
}

// Runs "tallymaint PACK" in the data directory with its output on a new
// pseudo-terminal (drained as fast as it comes) or in `output_file`.
bool run_pack(const std::string& dir, const std::string& output_file) {
  const std::string program = tallymaint();
  int master = -1;
  pid_t pid;
  if (output_file.empty()) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid = ::forkpty(&master, nullptr, nullptr, &size);
  } else {
    pid = ::fork();
  }
  if (pid < 0) return false;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (!output_file.empty()) {
      const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || ::dup2(out, 1) < 0) ::_exit(126);
    }
    ::setenv("TERM", "ansi", 1);
    ::execl(program.c_str(), program.c_str(), "PACK", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (master >= 0) {
    static char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got > 0) continue;
      if (got < 0 && errno == EINTR) continue;
      break;  // EIO once the program has ended
    }
    ::close(master);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == maint_exit_completed;
}

void pack_program(benchmark::State& state, bool on_terminal) {
  PackFixture& f = fixture();
  const std::string output = on_terminal ? "" : f.dir + "/PACKLOG.TXT";
  for (auto _ : state) {
    state.PauseTiming();
    if (!f.write()) state.SkipWithError("cannot write the data files");
    state.ResumeTiming();
    if (!run_pack(f.dir, output)) state.SkipWithError("tallymaint PACK failed");
  }
  if (!output.empty()) ::unlink(output.c_str());
}

void BM_PackOnTerminal(benchmark::State& state) {
  pack_program(state, true);
}
BENCHMARK(BM_PackOnTerminal)->Unit(benchmark::kMillisecond);

void BM_PackToFile(benchmark::State& state) {
  pack_program(state, false);
}
BENCHMARK(BM_PackToFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
