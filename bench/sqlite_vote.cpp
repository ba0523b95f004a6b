/*
 * Keeps booths and voters in an SQLite database and casts a vote as one transaction of prepared
 * statements: one booth's counts go up and one voter's marks are replaced. sqlite_vote_open builds
 * the database afresh, while sqlite_vote_connect attaches to one already built; both leave the
 * same statements ready in SqliteVoteDb for sqlite_vote to bind and step. Either one closes the
 * handle itself when it fails.
 */
#include "bench/sqlite_vote.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

// A row, a busy database or an error all give false. The reset readies the statement for its next
// run, as SQLite refuses new bindings on one still in progress.
bool step_done(sqlite3_stmt* stmt) {
  const bool done = sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_reset(stmt);
  return done;
}

// The schema batch ends in BEGIN, so all the rows go in under one transaction, committed only if
// every insert succeeded.
bool populate(sqlite3* db, int booths, int voters) {
  if (!exec(db,
            "CREATE TABLE booths(booth INTEGER PRIMARY KEY, question TEXT, total_votes INTEGER,"
            " v0 INTEGER, v1 INTEGER, v2 INTEGER, v3 INTEGER, v4 INTEGER, v5 INTEGER,"
            " v6 INTEGER, v7 INTEGER, v8 INTEGER, v9 INTEGER, v10 INTEGER, v11 INTEGER,"
            " v12 INTEGER, v13 INTEGER, v14 INTEGER);"
            "CREATE TABLE voters(voter INTEGER PRIMARY KEY, name TEXT UNIQUE, marks BLOB);"
            "BEGIN;")) {
    return false;
  }
  sqlite3_stmt* booth = nullptr;
  sqlite3_stmt* voter = nullptr;
  bool ok = prepare(db,
                    "INSERT INTO booths VALUES(?1, 'A question', 0,"
                    " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                    &booth) &&
            prepare(db, "INSERT INTO voters VALUES(?1, ?2, ?3)", &voter);
  const std::vector<std::uint8_t> no_marks(200, 0);
  for (int n = 0; ok && n < booths; ++n) {
    sqlite3_bind_int(booth, 1, n);
    ok = step_done(booth);
  }
  for (int i = 0; ok && i < voters; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "Caller %05d", i);
    sqlite3_bind_int(voter, 1, i);
    // The name is copied because the buffer lasts one pass; no_marks outlives the statement and
    // needs no copy.
    sqlite3_bind_text(voter, 2, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(voter, 3, no_marks.data(), 200, SQLITE_STATIC);
    ok = step_done(voter);
  }
  sqlite3_finalize(booth);
  sqlite3_finalize(voter);
  return ok && exec(db, "COMMIT;");
}

// The door keeps nothing on the disk before the system writes it back, so
// the reference does not either: no fsync at commits or checkpoints.
constexpr const char* Durability = "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;";

// BEGIN IMMEDIATE takes the write lock at once, so a competing writer is refused before it has
// changed anything.
bool prepare_vote(SqliteVoteDb& db) {
  bool ok = prepare(db.db, "BEGIN IMMEDIATE", &db.begin) &&
            prepare(db.db, "UPDATE voters SET marks = ?2 WHERE voter = ?1", &db.save_marks) &&
            prepare(db.db, "COMMIT", &db.commit);
  // One statement per answer, since a column cannot be a parameter.
  for (int k = 0; ok && k < 15; ++k) {
    // For k = 3 this sets v3 = v3 + 1 along with the total.
    const std::string sql = "UPDATE booths SET total_votes = total_votes + 1, v" +
                            std::to_string(k) + " = v" + std::to_string(k) +
                            " + 1 WHERE booth = ?1";
    ok = prepare(db.db, sql.c_str(), &db.count_answer[k]);
  }
  return ok;
}

}  // namespace

bool sqlite_vote_open(const std::string& path, int booths, int voters, SqliteVoteDb& db) {
  // A leftover -wal file must not be taken for the new database's own.
  std::remove(path.c_str());
  std::remove((path + "-wal").c_str());
  std::remove((path + "-shm").c_str());
  db = SqliteVoteDb{};
  const bool ok = sqlite3_open(path.c_str(), &db.db) == SQLITE_OK && exec(db.db, Durability) &&
                  populate(db.db, booths, voters) && prepare_vote(db);
  if (!ok) sqlite_vote_close(db);
  return ok;
}

bool sqlite_vote_connect(const std::string& path, SqliteVoteDb& db) {
  db = SqliteVoteDb{};
  // Without the create flag, a missing file is a failure, not a new empty database.
  const bool ok =
      sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      exec(db.db, Durability) && prepare_vote(db);
  if (!ok) sqlite_vote_close(db);
  return ok;
}

bool sqlite_vote(SqliteVoteDb& db, int booth, int answer, int voter,
                 const std::uint8_t marks[200]) {
  // Answers count from 0. If BEGIN fails there is nothing to roll back.
  if (answer < 0 || answer >= 15 || !step_done(db.begin)) return false;
  sqlite3_stmt* count = db.count_answer[answer];
  sqlite3_bind_int(count, 1, booth);
  sqlite3_bind_int(db.save_marks, 1, voter);
  sqlite3_bind_blob(db.save_marks, 2, marks, 200, SQLITE_STATIC);
  // The first failure skips the rest, and the rollback then undoes a count whose marks were not
  // saved.
  const bool ok = step_done(count) && step_done(db.save_marks) && step_done(db.commit);
  if (!ok) exec(db.db, "ROLLBACK;");
  return ok;
}

// Gives -1 both for a failed query and for a booth without a row.
std::int64_t sqlite_total_votes(SqliteVoteDb& db, int booth) {
  sqlite3_stmt* stmt = nullptr;
  if (!prepare(db.db, "SELECT total_votes FROM booths WHERE booth = ?1", &stmt)) return -1;
  sqlite3_bind_int(stmt, 1, booth);
  const std::int64_t total = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return total;
}

// Statements go first, since sqlite3_close refuses a connection that still has some. Finalizing
// null does nothing, so a partly prepared handle can be closed too, and clearing it makes a second
// close harmless.
void sqlite_vote_close(SqliteVoteDb& db) {
  for (sqlite3_stmt* stmt : {db.begin, db.save_marks, db.commit}) sqlite3_finalize(stmt);
  for (sqlite3_stmt* stmt : db.count_answer) sqlite3_finalize(stmt);
  if (db.db) sqlite3_close(db.db);
  db = SqliteVoteDb{};
}
