// Many nodes voting at once on one question: 32 door processes, each its own
// caller, count votes on the same booth record and write their own voter
// records, all through the door's shared open. Compared with one process
// casting the same number of votes alone. Afterwards the counts must hold
// every vote: none may be lost to a race.
//
// Between two attempts on a held file the door runs the kit's service step,
// which waits up to KitIdleWaitMs for the caller's keys (kit_idle's line
// read); a node here has a silent caller, so it waits the same way.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/bench_size.h"
#include "bench/door_vote.h"
#include "bench/fixtures.h"
#include "common/booth_record.h"
#include "door/booth_store.h"
#include "door/voter_store.h"

namespace {

constexpr int Question = 0;
constexpr int KitIdleWaitMs = 1;

struct NodesFixture {
  std::string dir = make_scratch_dir("nodes");
  // The door works in its data directory, on names relative to it.
  bool in_dir = ::chdir(dir.c_str()) == 0;
  std::string booths = "TALLYBOX.QST";
  std::string voters = "TALLYBOX.USR";
  ~NodesFixture() { remove_scratch_dir(dir); }
};

NodesFixture& fixture() {
  static NodesFixture f;
  return f;
}

int total_votes() {
  return bench_smoke() ? 64 : 3200;
}

SharedOpenPolicy node_policy() {
  SharedOpenPolicy policy;
  policy.idle = [] { ::poll(nullptr, 0, KitIdleWaitMs); };
  return policy;
}

// One node's share of the votes; the exit status says whether all counted.
[[noreturn]] void run_node(const NodesFixture& f, int node, int votes, int start_fd) {
  char go = 0;
  if (::read(start_fd, &go, 1) != 1) _exit(3);
  const SharedOpenPolicy policy = node_policy();
  VoterRecord voter;
  set_field_text(voter.voter_name, fixture_caller_name(node));
  auto voter_index = static_cast<std::int16_t>(node);
  const int k = node % MaxAnswers;
  BoothRecord seen;
  if (read_booth_record(f.booths, Question, seen, policy) != BoothStatus::ok) _exit(4);
  for (int i = 0; i < votes; ++i) {
    if (!door_vote(f.booths, f.voters, Question, seen, k, voter, voter_index, policy)) _exit(1);
  }
  _exit(0);
}

void BM_NodesVoting(benchmark::State& state) {
  NodesFixture& f = fixture();
  const int nodes = static_cast<int>(state.range(0));
  const int per_node = total_votes() / nodes;
  std::int64_t counted = 0;
  if (!f.in_dir) state.SkipWithError("no data directory");
  for (auto _ : state) {
    // The question starts with no votes, so the counts after show exactly
    // what this round cast.
    BoothRecord fresh;
    set_field_text(fresh.question, "Who wins?");
    fresh.answer_count = MaxAnswers;
    int position = -1;
    std::remove(f.booths.c_str());
    if (append_booth_record(f.booths, fresh, position, SharedOpenPolicy{}) != BoothStatus::ok ||
        !write_voter_file(f.voters, nodes)) {
      state.SkipWithError("cannot write the data files");
      break;
    }

    int start[2];
    if (::pipe(start) != 0) state.SkipWithError("no pipe");
    std::vector<pid_t> children;
    for (int node = 0; node < nodes; ++node) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(start[1]);
        run_node(f, node, per_node, start[0]);
      }
      children.push_back(pid);
    }
    ::close(start[0]);
    const auto begin = std::chrono::steady_clock::now();
    // All nodes start together: each takes one byte.
    const std::string go(static_cast<std::size_t>(nodes), 'g');
    if (::write(start[1], go.data(), go.size()) != static_cast<ssize_t>(go.size())) {
      state.SkipWithError("cannot start the nodes");
    }
    bool all_ok = true;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      all_ok = all_ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const auto end = std::chrono::steady_clock::now();
    ::close(start[1]);
    state.SetIterationTime(std::chrono::duration<double>(end - begin).count());

    BoothRecord after;
    read_booth_record(f.booths, Question, after, SharedOpenPolicy{});
    bool each_counted = after.total_votes == nodes * per_node;
    for (int node = 0; node < nodes && node < MaxAnswers; ++node) {
      // Nodes k, k + 15, k + 30 share answer k.
      const int sharing = (nodes - 1 - node) / MaxAnswers + 1;
      each_counted = each_counted && after.votes[node] == sharing * per_node;
    }
    if (!all_ok) state.SkipWithError("a node failed to vote");
    if (!each_counted) state.SkipWithError("votes were lost");
    counted += after.total_votes;
  }
  state.SetItemsProcessed(counted);
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_NodesVoting)->Arg(1)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
