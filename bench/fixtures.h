// Data files for the benchmarks, written with the programs' own codecs so
// that every measured side reads exactly what a live BBS would hold.
#pragma once

#include <cstdint>
#include <string>

/// Voter files hold this many callers, the largest a voter file may be.
constexpr int BenchVoterCount = 30000;
/// Booth files hold this many questions, half of them deleted for PACK.
constexpr int BenchBoothCount = 200;
constexpr int BenchDeletedBooths = 100;

/// The name of the i-th caller of a fixture voter file ("Caller 00042").
std::string fixture_caller_name(int i);

/// Writes `count` voter records: callers 0 .. count - 1, each with the marks
/// of every third booth set. When `last_name` is not empty, the last record
/// carries that name instead. Returns false when the file cannot be written.
bool write_voter_file(const std::string& path, int count, const std::string& last_name = "");

/// Writes `count` booth records of 15 answers each, with votes, of which the
/// first `deleted` records at odd positions (1, 3, 5, ...) are deleted.
bool write_booth_file(const std::string& path, int count, int deleted);

/// A fresh, empty directory under $TMPDIR (or /tmp) for one benchmark run.
std::string make_scratch_dir(const std::string& tag);

/// Removes a scratch directory and everything in it.
void remove_scratch_dir(const std::string& dir);
