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
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_size.h"
#include "bench/block_io.h"
#include "bench/fixtures.h"
#include "tools/console.h"
#include "maint/maint_command.h"
#include "maint/pack.h"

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
    ::unlink((f.dir + "/TALLYBOX.B01").c_str());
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

// Reads a terminal's master side as fast as the terminal delivers, until
// the program on it has ended; keeps the bytes when `kept` is given.
void drain(int master, std::string* kept) {
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      if (kept) kept->append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // EIO once the program has ended
  }
}

// The built tallymaint beside this program.
std::string tallymaint() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "tallymaint";
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "tallymaint";
}

// What the last PACK run wrote to its terminal and to its file.
std::string terminal_output, file_output;

// Runs "tallymaint PACK" in the data directory with its output on a new
// pseudo-terminal (drained as fast as it comes, and kept) or in
// `output_file`.
bool run_pack(const std::string& dir, const std::string& output_file, bool backup = true) {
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
    // A backup is a durable copy of both files of its own.
    if (!backup) ::setenv("TALLY_BACKUPS", "0", 1);
    ::execl(program.c_str(), program.c_str(), "PACK", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (master >= 0) {
    terminal_output.clear();
    drain(master, &terminal_output);
    ::close(master);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == maint_exit_completed;
}

void pack_program(benchmark::State& state, bool on_terminal, bool backup = true) {
  PackFixture& f = fixture();
  const std::string output = on_terminal ? "" : f.dir + "/PACKLOG.TXT";
  for (auto _ : state) {
    state.PauseTiming();
    if (!f.write()) state.SkipWithError("cannot write the data files");
    // Each run keeps a backup of a pair it has not seen before, as a nightly
    // PACK does.
    ::unlink((f.dir + "/TALLYBOX.B01").c_str());
    state.ResumeTiming();
    if (!run_pack(f.dir, output, backup)) state.SkipWithError("tallymaint PACK failed");
  }
  if (!output.empty()) {
    std::ifstream in(output, std::ios::binary);
    file_output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(output.c_str());
  }
  state.counters["output_bytes"] = static_cast<double>(
      on_terminal ? terminal_output.size() : file_output.size());
}

void BM_PackOnTerminal(benchmark::State& state) {
  pack_program(state, true);
}
BENCHMARK(BM_PackOnTerminal)->Unit(benchmark::kMillisecond);

void BM_PackToFile(benchmark::State& state) {
  pack_program(state, false);
}
BENCHMARK(BM_PackToFile)->Unit(benchmark::kMillisecond);

void BM_PackToFileWithoutBackup(benchmark::State& state) {
  pack_program(state, false, false);
}
BENCHMARK(BM_PackToFileWithoutBackup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The limits PACK's progress output sets on its own: the same bytes that
// PACK wrote, written in 64 KiB blocks to a pseudo-terminal drained as fast
// as it delivers, and to a new file. Runs after the PACKs above.
bool write_in_blocks(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at,
                                                                           1 << 16));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

void BM_PackOutputAloneOnTerminal(benchmark::State& state) {
  if (terminal_output.empty()) state.SkipWithError("no PACK output to write");
  for (auto _ : state) {
    int master = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) state.SkipWithError("no pseudo-terminal");
    if (pid == 0) {
      termios raw{};
      ::tcgetattr(1, &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(1, TCSANOW, &raw);
      ::_exit(write_in_blocks(1, terminal_output) ? 0 : 1);
    }
    drain(master, nullptr);
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_PackOutputAloneOnTerminal)->Unit(benchmark::kMillisecond);

void BM_PackOutputAloneToFile(benchmark::State& state) {
  PackFixture& f = fixture();
  const std::string path = f.dir + "/OUTPUT.TXT";
  if (file_output.empty()) state.SkipWithError("no PACK output to write");
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink(path.c_str());
    state.ResumeTiming();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !write_in_blocks(fd, file_output)) state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
  }
  ::unlink(path.c_str());
}
BENCHMARK(BM_PackOutputAloneToFile)->Unit(benchmark::kMillisecond);
