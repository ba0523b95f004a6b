// Writes the data directories the whole-process benchmarks run on.
//
//   make_fixtures startup DIR [VOTERS]  door start-up: a voter file whose last
//                                       record is the caller "Last Caller",
//                                       booths, configuration and DOOR32.SYS
//   make_fixtures pack DIR [VOTERS]     200 booths (100 deleted) and voters
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/fixtures.h"

namespace {

bool write_text(const std::string& path, const char* text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fputs(text, file) >= 0;
  return std::fclose(file) == 0 && ok;
}

// A DOOR32.SYS as a BBS running the door on standard input and output
// writes it: comm type 0 with no socket, the caller's names, 60 minutes, ANSI.
constexpr const char* Door32 =
    "0\n-1\n38400\nBench BBS\n30000\nLast Caller\nLast Caller\n10\n60\n1\n1\n";

constexpr const char* Config = "ViewUnanswered Yes\nAllowAdd Yes\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_fixtures startup|pack DIR [VOTERS]\n");
    return 2;
  }
  const std::string kind = argv[1];
  const std::string dir = argv[2];
  const int voters = argc > 3 ? std::atoi(argv[3]) : BenchVoterCount;
  bool ok = false;
  if (kind == "startup") {
    ok = write_voter_file(dir + "/TALLYBOX.USR", voters, "Last Caller") &&
         write_booth_file(dir + "/TALLYBOX.QST", BenchBoothCount, 0) &&
         write_text(dir + "/Tallybox.CFG", Config) && write_text(dir + "/DOOR32.SYS", Door32);
  } else if (kind == "pack") {
    ok = write_voter_file(dir + "/TALLYBOX.USR", voters) &&
         write_booth_file(dir + "/TALLYBOX.QST", BenchBoothCount, BenchDeletedBooths);
  }
  if (!ok)
    std::fprintf(stderr, "make_fixtures: cannot write %s fixtures in %s\n", argv[1], argv[2]);
  return ok ? 0 : 1;
}
