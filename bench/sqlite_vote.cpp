#include "bench/sqlite_vote.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

bool step_done(sqlite3_stmt* stmt) {
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  return done;
}

bool populate(sqlite3* db, int booths, int voters) {
  if (!exec(db,
            "CREATE TABLE booths(booth INTEGER PRIMARY KEY, question TEXT, total_votes INTEGER);"
            "CREATE TABLE answers(booth INTEGER, answer INTEGER, text TEXT, votes INTEGER,"
            " PRIMARY KEY(booth, answer)) WITHOUT ROWID;"
            "CREATE TABLE voters(voter INTEGER PRIMARY KEY, name TEXT UNIQUE, marks BLOB);"
            "BEGIN;")) {
    return false;
  }
  sqlite3_stmt* booth = nullptr;
  sqlite3_stmt* answer = nullptr;
  sqlite3_stmt* voter = nullptr;
  bool ok = prepare(db, "INSERT INTO booths VALUES(?1, 'A question', 0)", &booth) &&
            prepare(db, "INSERT INTO answers VALUES(?1, ?2, 'An answer', 0)", &answer) &&
            prepare(db, "INSERT INTO voters VALUES(?1, ?2, ?3)", &voter);
  const std::vector<std::uint8_t> no_marks(200, 0);
  for (int n = 0; ok && n < booths; ++n) {
    sqlite3_bind_int(booth, 1, n);
    ok = step_done(booth);
    for (int k = 0; ok && k < 15; ++k) {
      sqlite3_bind_int(answer, 1, n);
      sqlite3_bind_int(answer, 2, k);
      ok = step_done(answer);
    }
  }
  for (int i = 0; ok && i < voters; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "Caller %05d", i);
    sqlite3_bind_int(voter, 1, i);
    sqlite3_bind_text(voter, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(voter, 3, no_marks.data(), 200, SQLITE_STATIC);
    ok = step_done(voter);
  }
  sqlite3_finalize(booth);
  sqlite3_finalize(answer);
  sqlite3_finalize(voter);
  return ok && exec(db, "COMMIT;");
}

bool prepare_vote(SqliteVoteDb& db) {
  return prepare(db.db, "BEGIN IMMEDIATE", &db.begin) &&
         prepare(db.db, "UPDATE answers SET votes = votes + 1 WHERE booth = ?1 AND answer = ?2",
                 &db.count_answer) &&
         prepare(db.db, "UPDATE booths SET total_votes = total_votes + 1 WHERE booth = ?1",
                 &db.count_total) &&
         prepare(db.db, "UPDATE voters SET marks = ?2 WHERE voter = ?1", &db.save_marks) &&
         prepare(db.db, "COMMIT", &db.commit);
}

}  // namespace

bool sqlite_vote_open(const std::string& path, int booths, int voters, SqliteVoteDb& db) {
  std::remove(path.c_str());
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  db = SqliteVoteDb{};
  const bool ok = sqlite3_open(path.c_str(), &db.db) == SQLITE_OK &&
                  exec(db.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") &&
                  populate(db.db, booths, voters) && prepare_vote(db);
  if (!ok) sqlite_vote_close(db);
  return ok;
}

bool sqlite_vote_connect(const std::string& path, SqliteVoteDb& db) {
  db = SqliteVoteDb{};
  const bool ok =
      sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      exec(db.db, "PRAGMA synchronous=NORMAL;") && prepare_vote(db);
  if (!ok) sqlite_vote_close(db);
  return ok;
}

bool sqlite_vote(SqliteVoteDb& db, int booth, int answer, int voter,
                 const std::uint8_t marks[200]) {
  if (!step_done(db.begin)) return false;
  sqlite3_bind_int(db.count_answer, 1, booth);
  sqlite3_bind_int(db.count_answer, 2, answer);
  sqlite3_bind_int(db.count_total, 1, booth);
  sqlite3_bind_int(db.save_marks, 1, voter);
  sqlite3_bind_blob(db.save_marks, 2, marks, 200, SQLITE_STATIC);
  const bool ok = step_done(db.count_answer) && step_done(db.count_total) &&
                  step_done(db.save_marks) && step_done(db.commit);
  if (!ok) exec(db.db, "ROLLBACK;");
  return ok;
}

std::int64_t sqlite_total_votes(SqliteVoteDb& db, int booth) {
  sqlite3_stmt* stmt = nullptr;
  if (!prepare(db.db, "SELECT total_votes FROM booths WHERE booth = ?1", &stmt)) return -1;
  sqlite3_bind_int(stmt, 1, booth);
  const std::int64_t total = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return total;
}

void sqlite_vote_close(SqliteVoteDb& db) {
  for (sqlite3_stmt* stmt : {db.begin, db.count_answer, db.count_total, db.save_marks, db.commit}) {
    sqlite3_finalize(stmt);
  }
  if (db.db) sqlite3_close(db.db);
  db = SqliteVoteDb{};
}
