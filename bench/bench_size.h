// How big the benchmarks' data is. bench/run sets TALLY_BENCH_SMOKE for the
// quick pass CI makes, which only shows that every benchmark still runs.
#pragma once

#include <cstdlib>

#include "bench/fixtures.h"

inline bool bench_smoke() {
  const char* smoke = std::getenv("TALLY_BENCH_SMOKE");
  return smoke && *smoke && *smoke != '0';
}

/// Records in the voter file: the full 30000, or a few for the smoke pass.
inline int bench_voter_count() {
  return bench_smoke() ? 300 : BenchVoterCount;
}
