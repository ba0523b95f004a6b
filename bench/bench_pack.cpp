// PACK of a full database, 200 booths of which 100 are deleted and 30000
// callers whose marks all move: in process with its console going nowhere,
// and as the sysop runs it, the built tallymaint on a pseudo-terminal read
// as fast as the terminal delivers and with its output to a file. Compared
// with copying both files once in large blocks; and, since PACK makes its
// result durable, with a copy flushed to the disk (both files and their
// directory). BM_PackRounds times every side as a whole process, round by
// round, against the durable copy made by a C program of its own
// (durable_copy.c), and gives each figure as p10, median and p90.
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
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>

#include "bench/bench_size.h"
#include "bench/block_io.h"
#include "bench/fixtures.h"
#include "maint/backup_file.h"
#include "maint/maint_command.h"
#include "maint/pack.h"
#include "tools/tool_console.h"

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
  ToolConsole console;
  console.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const BoardFiles names = board_names("");
  for (auto _ : state) {
    state.PauseTiming();
    if (!f.write()) state.SkipWithError("cannot write the data files");
    std::filesystem::remove_all(f.dir + "/TALLYBOX.B01");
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

// A built program beside this one.
std::string built_beside(const char* program) {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return program;
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + program;
}

std::string tallymaint() {
  return built_beside("tallymaint");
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
    std::filesystem::remove_all(f.dir + "/TALLYBOX.B01");
    state.ResumeTiming();
    if (!run_pack(f.dir, output, backup)) state.SkipWithError("tallymaint PACK failed");
  }
  if (!output.empty()) {
    std::ifstream in(output, std::ios::binary);
    file_output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::unlink(output.c_str());
  }
  state.counters["output_bytes"] =
      static_cast<double>(on_terminal ? terminal_output.size() : file_output.size());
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

// Backup `name` of an earlier night's pair: as large as the fixture's, with
// `night` callers fewer (so that no run takes it for a copy of its own pair).
bool plant_backup_of(const PackFixture& f, const std::string& name, int night) {
  BackupHeader header;
  header.has_voters = true;
  if (!write_booth_file(backup_booths_name(name), BenchBoothCount, BenchDeletedBooths) ||
      !write_voter_file(backup_voters_name(name), f.voter_count - night)) {
    return false;
  }
  for (const auto& [path, length, crc] :
       {std::tuple{backup_booths_name(name), &header.booth_length, &header.booth_crc},
        {backup_voters_name(name), &header.voter_length, &header.voter_crc}}) {
    DosFile file;
    std::int64_t bytes = 0;
    if (dos_open(path, "rb", file, false) != DosStatus::ok) return false;
    const bool summed = sum_file(file, *crc, bytes);
    dos_close(file);
    if (!summed || !PackFixture::flushed(path)) return false;
    *length = static_cast<std::uint32_t>(bytes);
  }
  const std::string manifest = backup_manifest(header);
  std::ofstream out(backup_manifest_name(name), std::ios::binary);
  out.write(manifest.data(), static_cast<std::streamsize>(manifest.size()));
  out.close();
  return out.good() && PackFixture::flushed(backup_manifest_name(name)) &&
         PackFixture::flushed(name);
}

// The fixture as a run finds it: fresh files on the disk, no copy, and
// either no backup or as many as are kept (3), so that the run's backup
// pushes the oldest out as it does every night after the third; all of it
// durable before the clock starts.
bool fresh_fixture(PackFixture& f, bool backups) {
  for (const char* name : {"TALLYBOX.B01", "TALLYBOX.B02", "TALLYBOX.B03", "TALLYBOX.BTM",
                           "TALLYBOX.BDL", "copy.qst", "copy.usr", "PACKLOG.TXT"}) {
    std::filesystem::remove_all(f.dir + "/" + name);
  }
  if (!f.write()) return false;
  for (int n = 1; backups && n <= 3; ++n) {
    const std::string name = f.dir + "/TALLYBOX.B0" + std::to_string(n);
    if (!std::filesystem::create_directory(name) || !plant_backup_of(f, name, n)) return false;
  }
  return PackFixture::flushed(f.dir);
}

// The durable copy of both files as a process of its own (durable_copy.c).
bool run_durable_copy(const PackFixture& f) {
  const std::string program = built_beside("durable_copy");
  const std::string copy_booths = f.dir + "/copy.qst", copy_voters = f.dir + "/copy.usr";
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::execl(program.c_str(), program.c_str(), f.booths.c_str(), copy_booths.c_str(),
            f.voters.c_str(), copy_voters.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = p * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

// PACK as the sysop runs it, process against process and round by round:
// without its backup, with it (output to a file; the backups kept are there,
// so the oldest is pushed out), the durable copy of both files, with its
// backup on a pseudo-terminal read at full speed, and with the first backup
// of a board (none there yet), to a file and on a pseudo-terminal. The
// order turns round every round, every run starts from fresh files (and
// the backups kept) made durable outside its timing, and each figure is given as p10, median and
// p90 of its rounds; the ratios are taken within each round.
void BM_PackRounds(benchmark::State& state) {
  PackFixture& f = fixture();
  const int rounds = bench_smoke() ? 2 : 21;
  const std::string log = f.dir + "/PACKLOG.TXT";
  using Run = std::function<bool()>;
  const std::pair<const char*, Run> runs[] = {
      {"without_backup", [&] { return run_pack(f.dir, log, false); }},
      {"with_backup", [&] { return run_pack(f.dir, log, true); }},
      {"durable_copy", [&] { return run_durable_copy(f); }},
      {"on_terminal", [&] { return run_pack(f.dir, "", true); }},
      {"first_backup", [&] { return run_pack(f.dir, log, true); }},
      {"first_backup_on_terminal", [&] { return run_pack(f.dir, "", true); }},
  };
  constexpr std::size_t kinds = std::size(runs);
  std::vector<double> ms[kinds];
  std::vector<double> backup_ratio, terminal_ratio, first_ratio, alone_ratio, first_terminal_ratio;
  // Timed here, each run on its own: the benchmark's own clock only sees
  // the whole.
  const char* failed = nullptr;
  for (auto _ : state) {
    for (int round = 0; round < rounds && failed == nullptr; ++round) {
      double took[kinds] = {};
      for (std::size_t k = 0; k < kinds && failed == nullptr; ++k) {
        const std::size_t kind = round % 2 == 0 ? k : kinds - 1 - k;
        if (!fresh_fixture(f, kind == 1 || kind == 3)) failed = "cannot write the data files";
        const auto start = std::chrono::steady_clock::now();
        if (failed == nullptr && !runs[kind].second()) failed = runs[kind].first;
        took[kind] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ms[kind].push_back(took[kind]);
      }
      if (failed != nullptr) break;
      backup_ratio.push_back(took[1] / took[0]);
      terminal_ratio.push_back(took[3] / took[2]);
      first_ratio.push_back(took[4] / took[0]);
      alone_ratio.push_back(took[0] / took[2]);
      first_terminal_ratio.push_back(took[5] / took[2]);
    }
  }
  if (failed != nullptr) {
    state.SkipWithError(failed);
    return;
  }
  for (std::size_t k = 0; k < kinds; ++k) {
    for (const auto& [p, name] : {std::pair{0.1, "p10"}, {0.5, "p50"}, {0.9, "p90"}}) {
      state.counters[std::string(runs[k].first) + "_ms_" + name] = percentile(ms[k], p);
    }
  }
  for (const auto& [p, name] : {std::pair{0.1, "p10"}, {0.5, "p50"}, {0.9, "p90"}}) {
    state.counters[std::string("backup_ratio_") + name] = percentile(backup_ratio, p);
    state.counters[std::string("terminal_ratio_") + name] = percentile(terminal_ratio, p);
    state.counters[std::string("first_backup_ratio_") + name] = percentile(first_ratio, p);
    state.counters[std::string("without_backup_ratio_") + name] = percentile(alone_ratio, p);
    state.counters[std::string("first_backup_terminal_ratio_") + name] =
        percentile(first_terminal_ratio, p);
  }
  state.counters["rounds"] = rounds;
  state.counters["terminal_output_bytes"] = static_cast<double>(terminal_output.size());
}
// Its rounds are its samples: one repetition, whatever the others take.
BENCHMARK(BM_PackRounds)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The limits PACK's progress output sets on its own: the same bytes that
// PACK wrote, written in 64 KiB blocks to a pseudo-terminal drained as fast
// as it delivers, and to a new file. Runs after the PACKs above.
bool write_in_blocks(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t put =
        ::write(fd, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 1 << 16));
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
