// The alternative a vote is compared with: the same change to a question's
// counts and a caller's marks, kept in SQLite instead of the two record files
// and made as one transaction (WAL journal, synchronous=OFF: no more durable
// than the door, which leaves writing back to the system). The schema is the
// one SQLite does best with: one row per question, its counters as columns
// changed in place by one statement; one row per caller; statements prepared
// once, the connection kept open for the whole run.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

struct SqliteVoteDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* count_answer[15] = {};  // answer k's count and the total
  sqlite3_stmt* save_marks = nullptr;
  sqlite3_stmt* commit = nullptr;
};

/// Creates the database at `path` (replacing any file there) with `booths`
/// questions of 15 answers and `voters` callers, and prepares the vote.
/// Returns false with `db` closed on any failure.
bool sqlite_vote_open(const std::string& path, int booths, int voters, SqliteVoteDb& db);

/// One vote in one transaction: answer `answer` of question `booth` and the
/// total gain one vote each, and caller `voter`'s 200 marks are rewritten.
bool sqlite_vote(SqliteVoteDb& db, int booth, int answer, int voter, const std::uint8_t marks[200]);

/// Opens the existing database at `path` as a new connection (synchronous=
/// OFF; the WAL journal is kept in the file) and prepares the vote.
bool sqlite_vote_connect(const std::string& path, SqliteVoteDb& db);

/// The question's total of votes, or -1.
std::int64_t sqlite_total_votes(SqliteVoteDb& db, int booth);

void sqlite_vote_close(SqliteVoteDb& db);
