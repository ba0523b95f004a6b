// Times programs from their start to their first prompt, as a caller sees it:
// each runs on a pseudo-terminal in the data directory, as a BBS starts a
// door, and the clock stops when TEXT has arrived on the terminal. Its peak
// resident memory is then read from the kernel (VmHWM in /proc/PID/status:
// the rusage of a reaped child reads 70-140 KiB low on this kernel), and the
// program killed. Runs of
// the programs alternate, so that the machine's noise falls on all alike.
//
//   startup_probe RUNS DIR TEXT -- PROGRAM ARGS... [-- PROGRAM ARGS...]
//
// Prints one JSON object: for each program its seconds and peak KiB per run.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// VmHWM of a live process, in KiB; 0 when it cannot be read.
long high_water_kib(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* status = std::fopen(path, "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

struct Sample {
  double seconds = -1;  // -1: the text never came
  long peak_kib = 0;
};

Sample run_once(const std::vector<std::string>& command, const std::string& dir,
                const std::string& text) {
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Sample sample;
  std::string seen;
  char buffer[4096];
  for (;;) {
    pollfd wait_for{master, POLLIN, 0};
    if (poll(&wait_for, 1, 20000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.find(text) != std::string::npos) {
      sample.seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      sample.peak_kib = high_water_kib(pid);
      break;
    }
  }
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  close(master);
  if (sample.peak_kib == 0) sample.peak_kib = usage.ru_maxrss;
  if (sample.seconds < 0) {
    std::fprintf(stderr, "startup_probe: %s never showed \"%s\"; it showed:\n%s\n",
                 command[0].c_str(), text.c_str(), seen.c_str());
  }
  return sample;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: startup_probe RUNS DIR TEXT -- PROGRAM ARGS... [-- ...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string dir = argv[2];
  const std::string text = argv[3];
  std::vector<std::vector<std::string>> commands;
  for (int i = 4; i < argc; ++i) {
    if (std::string(argv[i]) == "--") {
      commands.emplace_back();
    } else if (!commands.empty()) {
      commands.back().push_back(argv[i]);
    }
  }
  std::vector<std::vector<Sample>> samples(commands.size());
  bool ok = true;
  // One unrecorded run each first: the page cache and the loader warm up.
  for (int run = -1; run < runs; ++run) {
    for (std::size_t p = 0; p < commands.size(); ++p) {
      const Sample sample = run_once(commands[p], dir, text);
      if (sample.seconds < 0) ok = false;
      if (run >= 0) samples[p].push_back(sample);
    }
  }
  std::printf("{\"programs\": [");
  for (std::size_t p = 0; p < commands.size(); ++p) {
    std::printf("%s{\"program\": \"%s\", \"seconds\": [", p ? ", " : "", commands[p][0].c_str());
    for (std::size_t r = 0; r < samples[p].size(); ++r) {
      std::printf("%s%.6f", r ? ", " : "", samples[p][r].seconds);
    }
    std::printf("], \"peak_kib\": [");
    for (std::size_t r = 0; r < samples[p].size(); ++r) {
      std::printf("%s%ld", r ? ", " : "", samples[p][r].peak_kib);
    }
    std::printf("]}");
  }
  std::printf("]}\n");
  return ok ? 0 : 1;
}
