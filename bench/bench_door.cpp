// The door as callers feel it: the built door on pseudo-terminals, driven
// key by key as a caller drives it, on a board of 200 questions and 30000
// callers. Prints one JSON object.
//
//   bench_door round DOOR FLOOR ROUNDS
//       One door, ROUNDS vote rounds (the voting screen, the count and the
//       caller's mark, the results, the chooser's list again): CPU time of
//       the door and wall time per round, against the floor program, which
//       writes the bytes the door wrote and makes the same round with the
//       fewest system calls, and against the floor program that also does
//       the door's safety work (--same-work). The three alternate round by
//       round, on one core; their bytes are checked against the door's.
//   bench_door nodes DOOR NODES ROUNDS REPETITIONS [COUNTED_DOOR LOCK_COUNTER]
//       NODES doors at once, each a different caller casting ROUNDS votes;
//       votes per second, answer-to-results latency, lock refusals (counted
//       by the LOCK_COUNTER library preloaded into COUNTED_DOOR, the same
//       door linked dynamically, in one more repetition) and the CPU of
//       the driver processes that play the callers (one per DoorsPerDriver
//       doors). The counts in the booth file are checked afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_size.h"
#include "bench/door_caller.h"
#include "bench/fixtures.h"
#include "bench/pty_session.h"

namespace {

constexpr int DoorsPerDriver = 4;
constexpr std::size_t BoothRecordBytes = 613;
constexpr int VotedAnswer = 2;  // answer 3, as typed

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

// A DOOR32.SYS for a door on standard input and output, ANSI.
std::string door32_sys(const std::string& name, int node) {
  return "0\n-1\n38400\nBench BBS\n" + std::to_string(node) + "\n" + name + "\n" + name +
         "\n10\n60\n1\n" + std::to_string(node) + "\n";
}

// The door spells its paths in capitals and, when that spelling is not on
// the disk, searches each directory on the way without regard to case. The
// doors run in NODEn beside DATA and name it relatively, so the figures are
// those of a data directory spelled as the door spells it.
struct Board {
  std::string dir = make_scratch_dir("door");
  std::string data = dir + "/DATA";
  bool ok = false;

  explicit Board(int voters) {
    ok = !dir.empty() && mkdir(data.c_str(), 0700) == 0 &&
         write_voter_file(data + "/TALLYBOX.USR", voters, "Last Caller") &&
         write_booth_file(data + "/TALLYBOX.QST", BenchBoothCount, 0) &&
         write_text(data + "/Tallybox.CFG", "ViewUnanswered Yes\nAllowAdd Yes\n");
  }
  ~Board() { remove_scratch_dir(dir); }

  std::string node_dir(int node, const std::string& caller) const {
    const std::string path = dir + "/NODE" + std::to_string(node);
    mkdir(path.c_str(), 0700);
    write_text(path + "/DOOR32.SYS", door32_sys(caller, node));
    return path;
  }

  // The sum of all questions' totals and of answer 3's counts.
  bool counts(long& totals, long& answer) const {
    std::ifstream in(data + "/TALLYBOX.QST", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() % BoothRecordBytes != 0) return false;
    totals = answer = 0;
    auto int16 = [&](std::size_t at) {
      return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                       static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    };
    for (std::size_t r = 0; r < bytes.size(); r += BoothRecordBytes) {
      totals += int16(r + 568);
      answer += int16(r + 538 + 2 * VotedAnswer);
    }
    return true;
  }
};

// The door moves into its data directory before it looks for the drop file.
std::vector<std::string> door_command(const std::string& door, int node) {
  return {door, "-D../DATA", "-S../NODE" + std::to_string(node)};
}

std::string json_list(const std::vector<double>& values) {
  std::string out = "[";
  char number[32];
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.3f", i ? ", " : "", values[i]);
    out += number;
  }
  return out + "]";
}

// ---- one door, round by round ----------------------------------------------

struct RoundFigures {
  std::vector<double> cpu_us, wall_us;
  std::string screens;  // what the program wrote from the first chooser on
  std::size_t first = 0, at = 0;
  bool ok = true;
};

// One vote round on `pty`, at the chooser (which ended at `figures.at`).
// `segments`, when given, gets each screen's bytes.
bool drive_round(PtySession& pty, RoundFigures& figures, std::vector<std::string>* segments) {
  figures.ok = false;
  const std::size_t at = figures.at;
  const std::int64_t cpu_before = pty.cpu_ns();
  const std::int64_t start = monotonic_ns();
  if (!pty.send(door_round_keys::choose)) return false;
  const std::size_t voting = pty.wait_for(door_screen_end::voting, at);
  if (voting == std::string::npos || !pty.send(door_round_keys::answer)) return false;
  std::size_t results = results_end(pty, voting);
  while (results == std::string::npos && pty.read_some(100)) results = results_end(pty, voting);
  if (results == std::string::npos || !pty.send(door_round_keys::next)) return false;
  const std::size_t chooser = pty.wait_for(door_screen_end::chooser, results);
  if (chooser == std::string::npos) return false;
  const std::int64_t end = monotonic_ns();
  figures.cpu_us.push_back(static_cast<double>(pty.cpu_ns() - cpu_before) / 1e3);
  figures.wall_us.push_back(static_cast<double>(end - start) / 1e3);
  if (segments) {
    segments->push_back(pty.output().substr(at, voting - at));
    segments->push_back(pty.output().substr(voting, results - voting));
    segments->push_back(pty.output().substr(results, chooser - results));
  }
  figures.at = chooser;
  figures.screens = pty.output().substr(figures.first, chooser - figures.first);
  figures.ok = true;
  return true;
}

void append_segment(std::string& file, const std::string& bytes) {
  const auto length = static_cast<std::uint32_t>(bytes.size());
  file.append(reinterpret_cast<const char*>(&length), sizeof length);
  file += bytes;
}

// Starts `command` on `board` and brings it to the chooser.
bool start_at_chooser(PtySession& pty, const Board& board, const std::vector<std::string>& command,
                      RoundFigures& figures, const char* what) {
  if (!board.ok || !pty.start(command, board.node_dir(1, "Last Caller"), {})) return false;
  figures.first = figures.at = enter_chooser(pty);
  if (figures.at == std::string::npos) {
    std::fprintf(stderr, "bench_door: %s never showed its chooser; it showed:\n%s\n", what,
                 pty.output().c_str());
    return false;
  }
  return true;
}

// The door's rounds and its floors' alternate round by round, so that the
// machine's moods fall on all of them alike. The floors write the door's
// bytes, recorded in a first run of the door on a board of its own.
int round_benchmark(const std::string& door, const std::string& floor, int rounds) {
  // All on one core (the programs started here inherit it), so that what
  // else the machine's cores are doing falls on the door and its floors
  // alike.
  const int core = sched_getcpu();
  if (core >= 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  // The door: the last of 30000 callers (of 300 in the smoke pass).
  std::string screens;
  std::string recorded;
  {
    Board board(bench_voter_count());
    PtySession pty;
    RoundFigures figures;
    if (!start_at_chooser(pty, board, door_command(door, 1), figures, "the door")) return 1;
    std::vector<std::string> segments;
    for (int round = 0; round < rounds; ++round) {
      if (!drive_round(pty, figures, &segments)) {
        std::fprintf(stderr, "bench_door: a vote round did not end\n");
        return 1;
      }
    }
    pty.stop();
    recorded = figures.screens;
    // The floors' screens: the door's bytes up to its chooser, then round
    // by round.
    const std::string& out = pty.output();
    std::size_t menu = out.find(door_screen_end::banner);
    menu = menu == std::string::npos ? 0 : menu + door_screen_end::banner.size();
    std::size_t list = out.find(door_screen_end::menu, menu);
    list = list == std::string::npos ? menu : list + door_screen_end::menu.size();
    append_segment(screens, out.substr(0, menu));
    append_segment(screens, out.substr(menu, list - menu));
    append_segment(screens, out.substr(list, figures.first - list));
    for (const std::string& segment : segments) append_segment(screens, segment);
  }

  Board door_board(bench_voter_count()), floor_board(bench_voter_count()),
      same_board(bench_voter_count());
  for (const Board* board : {&floor_board, &same_board}) {
    if (!board->ok || !write_text(board->node_dir(1, "Last Caller") + "/SCREENS.BIN", screens)) {
      return 1;
    }
  }
  PtySession door_pty, floor_pty, same_pty;
  RoundFigures door_figures, floor_figures, same_figures;
  if (!start_at_chooser(door_pty, door_board, door_command(door, 1), door_figures, "the door") ||
      !start_at_chooser(floor_pty, floor_board, {floor, "../DATA", "Last Caller", "SCREENS.BIN"},
                        floor_figures, "the floor program") ||
      !start_at_chooser(same_pty, same_board,
                        {floor, "--same-work", "../DATA", "Last Caller", "SCREENS.BIN"},
                        same_figures, "the same-work floor program")) {
    return 1;
  }
  for (int round = 0; round < rounds; ++round) {
    if (!drive_round(door_pty, door_figures, nullptr) ||
        !drive_round(floor_pty, floor_figures, nullptr) ||
        !drive_round(same_pty, same_figures, nullptr)) {
      std::fprintf(stderr, "bench_door: a vote round did not end\n");
      return 1;
    }
  }
  door_pty.stop();
  floor_pty.stop();
  same_pty.stop();
  long door_totals = 0, door_answer = 0;
  bool same_counts = door_board.counts(door_totals, door_answer);
  for (const Board* board : {&floor_board, &same_board}) {
    long totals = 0, answer = 0;
    same_counts = same_counts && board->counts(totals, answer) && totals == door_totals &&
                  answer == door_answer;
  }
  const bool same_bytes = door_figures.screens == recorded && floor_figures.screens == recorded &&
                          same_figures.screens == recorded;
  std::printf(
      "{\"rounds\": %d, \"bytes_per_round\": %.1f, \"same_bytes\": %s, \"same_counts\": %s,\n"
      " \"door\": {\"cpu_us\": %s,\n  \"wall_us\": %s},\n"
      " \"floor\": {\"cpu_us\": %s,\n  \"wall_us\": %s},\n"
      " \"same_work_floor\": {\"cpu_us\": %s,\n  \"wall_us\": %s}}\n",
      rounds, static_cast<double>(recorded.size()) / rounds, same_bytes ? "true" : "false",
      same_counts ? "true" : "false", json_list(door_figures.cpu_us).c_str(),
      json_list(door_figures.wall_us).c_str(), json_list(floor_figures.cpu_us).c_str(),
      json_list(floor_figures.wall_us).c_str(), json_list(same_figures.cpu_us).c_str(),
      json_list(same_figures.wall_us).c_str());
  return same_bytes && same_counts ? 0 : 1;
}

// ---- many doors at once --------------------------------------------------------

// One caller at one door, as a step machine, so that one driver process
// serves several doors without waiting on any one of them.
struct NodeCaller {
  enum class Step { voting, results, chooser, done };
  PtySession pty;
  Step step = Step::voting;
  std::size_t from = 0;
  int rounds_left = 0;
  int votes = 0;
  std::int64_t answered_ns = 0, last_ns = 0;
  std::vector<double> latency_us;

  bool begin() {
    step = Step::voting;
    return pty.send(door_round_keys::choose);
  }

  // Moves on as far as the output read so far allows.
  bool advance() {
    for (;;) {
      std::size_t at;
      switch (step) {
        case Step::voting:
          at = pty.find(door_screen_end::voting, from);
          if (at == std::string::npos) return true;
          from = at;
          answered_ns = monotonic_ns();
          if (!pty.send(door_round_keys::answer)) return false;
          step = Step::results;
          break;
        case Step::results:
          at = results_end(pty, from);
          if (at == std::string::npos) return true;
          latency_us.push_back(static_cast<double>(monotonic_ns() - answered_ns) / 1e3);
          ++votes;
          from = at;
          if (!pty.send(door_round_keys::next)) return false;
          step = Step::chooser;
          break;
        case Step::chooser:
          at = pty.find(door_screen_end::chooser, from);
          if (at == std::string::npos) return true;
          from = at;
          if (--rounds_left == 0) {
            last_ns = monotonic_ns();
            step = Step::done;
            return true;
          }
          if (!begin()) return false;
          break;
        case Step::done:
          return true;
      }
    }
  }
};

struct NodesPlan {
  std::string door;
  const Board* board;
  int rounds;
  int first_caller;
  std::vector<std::string> env;
};

std::int64_t own_cpu_ns() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ns = [](const timeval& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_usec * 1000LL;
  };
  return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// One driver process: starts its doors, brings each to the chooser, says so
// on `ready`, waits for the start on `go`, plays its callers and reports on
// `report`. Never returns.
[[noreturn]] void driver(const NodesPlan& plan, int first_node, int count, int ready, int go,
                         int report) {
  std::vector<std::unique_ptr<NodeCaller>> callers;
  for (int n = 0; n < count; ++n) {
    const int node = first_node + n;
    auto caller = std::make_unique<NodeCaller>();
    const std::string dir =
        plan.board->node_dir(node, fixture_caller_name(plan.first_caller + node));
    if (!caller->pty.start(door_command(plan.door, node), dir, plan.env)) _exit(2);
    caller->rounds_left = plan.rounds;
    callers.push_back(std::move(caller));
  }
  for (auto& caller : callers) {
    caller->from = enter_chooser(caller->pty);
    if (caller->from == std::string::npos) _exit(3);
  }
  char byte = 'r';
  if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1) _exit(4);
  const std::int64_t cpu_start = own_cpu_ns();
  const std::int64_t start = monotonic_ns();
  for (auto& caller : callers) {
    if (!caller->begin()) _exit(5);
  }
  std::vector<pollfd> waits;
  for (;;) {
    waits.clear();
    for (auto& caller : callers) {
      if (caller->step != NodeCaller::Step::done)
        waits.push_back({caller->pty.master(), POLLIN, 0});
    }
    if (waits.empty()) break;
    if (poll(waits.data(), waits.size(), 20000) <= 0) _exit(6);
    for (auto& caller : callers) {
      if (caller->step == NodeCaller::Step::done) continue;
      if (!caller->pty.read_some(0) || !caller->advance()) _exit(7);
    }
  }
  const std::int64_t end = monotonic_ns();
  std::ostringstream out;
  out << "driver " << (own_cpu_ns() - cpu_start) << ' ' << (end - start) << '\n';
  for (auto& caller : callers) {
    out << "door " << caller->votes << ' ' << caller->last_ns;
    for (double l : caller->latency_us) out << ' ' << l;
    out << '\n';
  }
  const std::string text = out.str();
  if (write(report, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(8);
  for (auto& caller : callers) caller->pty.stop();
  _exit(0);
}

// Lock calls, refusals, sleeps and exclusive holding so far, from the
// counter files the preloaded library keeps (five 64-bit counts each: calls,
// refusals, blocking waits, sleeps, ns held).
struct LockCounts {
  long long calls = 0, refusals = 0, sleeps = 0, held_ns = 0;
};

LockCounts lock_counts(const std::string& dir) {
  LockCounts total;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return total;
  while (dirent* entry = readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    long long counts[5] = {};
    std::ifstream in(dir + "/" + entry->d_name, std::ios::binary);
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    total.calls += counts[0];
    total.refusals += counts[1];
    total.sleeps += counts[3];
    total.held_ns += counts[4];
  }
  closedir(listing);
  return total;
}

double per_vote(long long count, long votes) {
  return votes ? static_cast<double>(count) / static_cast<double>(votes) : 0.0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// The timed repetitions run DOOR as it is installed. A static door cannot
// take the lock counter in: the locks are counted in one more repetition of
// COUNTED_DOOR, the same door linked dynamically, which adds no figure but
// the counts.
int nodes_benchmark(const std::string& door, int nodes, int rounds, int repetitions,
                    const std::string& counted_door, const std::string& lock_counter) {
  Board board(bench_voter_count());
  if (!board.ok) return 1;
  const std::string counts_dir = board.dir + "/locks";
  mkdir(counts_dir.c_str(), 0700);
  const bool count_locks = !counted_door.empty() && !lock_counter.empty();
  std::vector<double> rates, per_node, latencies, driver_busy;
  LockCounts locks;
  long cast = 0, counted_votes = 0;
  bool counted = true;
  for (int rep = 0; rep < repetitions + (count_locks ? 1 : 0); ++rep) {
    const bool counting = rep == repetitions;
    std::vector<std::string> env;
    if (counting) env = {"LD_PRELOAD=" + lock_counter, "TALLY_LOCK_COUNTS=" + counts_dir};
    // New callers each time, each with questions still to vote on.
    const NodesPlan plan{counting ? counted_door : door, &board, rounds, 1 + rep * nodes, env};
    long totals_before = 0, answer_before = 0;
    if (!board.counts(totals_before, answer_before)) return 1;
    int ready[2], go[2], report[2];
    if (pipe(ready) != 0 || pipe(go) != 0 || pipe(report) != 0) return 1;
    std::vector<pid_t> drivers;
    for (int first = 0; first < nodes; first += DoorsPerDriver) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(ready[0]);
        close(go[1]);
        close(report[0]);
        driver(plan, first, std::min(DoorsPerDriver, nodes - first), ready[1], go[0], report[1]);
      }
      drivers.push_back(pid);
    }
    close(ready[1]);
    close(go[0]);
    close(report[1]);
    bool ok = true;
    for (std::size_t d = 0; d < drivers.size(); ++d) {
      char byte;
      ok = ok && read(ready[0], &byte, 1) == 1;
    }
    const LockCounts before = lock_counts(counts_dir);
    const std::int64_t start = monotonic_ns();
    const std::string go_bytes(drivers.size(), 'g');
    ok = ok &&
         write(go[1], go_bytes.data(), go_bytes.size()) == static_cast<ssize_t>(go_bytes.size());
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    for (pid_t pid : drivers) {
      int status = 0;
      waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(ready[0]);
    close(go[1]);
    close(report[0]);
    if (!ok) {
      std::fprintf(stderr, "bench_door: a driver or a door failed\n");
      return 1;
    }
    if (counting) {
      const LockCounts after = lock_counts(counts_dir);
      locks.calls += after.calls - before.calls;
      locks.refusals += after.refusals - before.refusals;
      locks.sleeps += after.sleeps - before.sleeps;
      locks.held_ns += after.held_ns - before.held_ns;
    }

    std::istringstream in(text);
    std::string kind;
    std::int64_t last = start;
    long votes = 0;
    std::vector<std::pair<int, std::int64_t>> doors;
    while (in >> kind) {
      if (kind == "driver") {
        double cpu = 0, wall = 0;
        in >> cpu >> wall;
        if (!counting) driver_busy.push_back(wall > 0 ? cpu / wall : 0);
      } else {
        int door_votes = 0;
        std::int64_t door_last = 0;
        in >> door_votes >> door_last;
        doors.emplace_back(door_votes, door_last);
        votes += door_votes;
        last = std::max(last, door_last);
        std::string rest;
        std::getline(in, rest);
        std::istringstream values(rest);
        for (double l; values >> l && !counting;) latencies.push_back(l);
      }
    }
    long totals_after = 0, answer_after = 0;
    if (counting) {
      counted_votes = votes;
      counted = counted && board.counts(totals_after, answer_after) &&
                totals_after - totals_before == votes;
      continue;
    }
    const double seconds = static_cast<double>(last - start) / 1e9;
    rates.push_back(static_cast<double>(votes) / seconds);
    for (const auto& [door_votes, door_last] : doors) {
      per_node.push_back(static_cast<double>(door_votes) * 1e9 /
                         static_cast<double>(door_last - start));
    }
    cast += votes;
    counted = counted && board.counts(totals_after, answer_after) &&
              totals_after - totals_before == votes && answer_after - answer_before == votes &&
              votes == static_cast<long>(nodes) * rounds;
  }
  std::printf(
      "{\"nodes\": %d, \"rounds\": %d, \"votes\": %ld, \"counts_ok\": %s,\n"
      " \"votes_per_second\": %s,\n \"per_node_votes_per_second\": %s,\n"
      " \"latency_us\": {\"p50\": %.1f, \"p90\": %.1f, \"p99\": %.1f, \"p999\": %.1f,"
      " \"max\": %.1f, \"samples\": %zu},\n"
      " \"locks_counted\": %s, \"counted_votes\": %ld,\n"
      " \"lock_calls\": %lld, \"lock_refusals\": %lld, \"refusals_per_vote\": %.3f,\n"
      " \"sleeps\": %lld, \"sleeps_per_vote\": %.3f, \"held_us_per_vote\": %.1f,\n"
      " \"driver_processes\": %zu, \"driver_busy\": %s}\n",
      nodes, rounds, cast, counted ? "true" : "false", json_list(rates).c_str(),
      json_list(per_node).c_str(), percentile(latencies, 0.5), percentile(latencies, 0.9),
      percentile(latencies, 0.99), percentile(latencies, 0.999), percentile(latencies, 1.0),
      latencies.size(), count_locks ? "true" : "false", counted_votes, locks.calls, locks.refusals,
      per_vote(locks.refusals, counted_votes), locks.sleeps, per_vote(locks.sleeps, counted_votes),
      per_vote(locks.held_ns, counted_votes) / 1e3,
      driver_busy.size() / static_cast<std::size_t>(std::max(repetitions, 1)),
      json_list(driver_busy).c_str());
  return counted ? 0 : 1;
}

// The programs run in their node directories, so they are named absolutely.
std::string absolute(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) ? resolved : path;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  for (int i = 2; i < argc; ++i) {
    if (std::strchr(argv[i], '/')) argv[i] = strdup(absolute(argv[i]).c_str());
  }
  if (mode == "round" && argc == 5) {
    return round_benchmark(argv[2], argv[3], std::atoi(argv[4]));
  }
  if (mode == "nodes" && (argc == 6 || argc == 8)) {
    return nodes_benchmark(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                           argc == 8 ? argv[6] : "", argc == 8 ? argv[7] : "");
  }
  std::fprintf(
      stderr,
      "usage: bench_door round DOOR FLOOR ROUNDS\n"
      "       bench_door nodes DOOR NODES ROUNDS REPETITIONS [COUNTED_DOOR LOCK_COUNTER]\n");
  return 2;
}
