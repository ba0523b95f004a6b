// Backups and RESTORE stopped dead after each of their steps, as a kill
// stops them: no backup name ever shows half a backup, the newest complete
// backup is never lost, a RESTORE leaves the old pair or the restored one,
// and the next run finishes the job.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "common/step_seam.h"
#include "maint/pack.h"
#include "maint/restore.h"
#include "maint/testing/backup_fixtures.h"
#include "net/side_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A side file whose poll holds one question of text `question`.
std::string network_side_file(const std::string& question) {
  SideState s;
  s.self = *parse_ftn_address("2:1/2@testnet");
  s.incarnation = 0x22222222;
  const QuestionId id{s.self, make_serial(s.incarnation, 1)};
  s.places[id] = {LocalPlace::placed, {question, "C", 5}};
  NetQuestion& q = s.poll.questions[id];
  q.id = id;
  PollEntry e;
  e.id = id;
  e.system = s.self;
  e.version = 1;
  e.text = QuestionText{question, {"Yes", "No"}, "C", 5};
  e.counts = {0, 0};
  q.entries[s.self] = e;
  const std::vector<std::uint8_t> bytes = encode_side(s);
  return std::string(bytes.begin(), bytes.end());
}

SideState side_of(const std::string& bytes) {
  SideState s;
  decode_side(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), s);
  return s;
}

int stop_at_step = 0;

void stop_dead(int step) {
  if (step == stop_at_step) raise(SIGKILL);
}

// Runs `job` in a child process that is killed right after step `step`.
// False when the job ended before it got there.
bool killed_after(int step, const std::function<void(ToolConsole&)>& job) {
  const pid_t child = fork();
  if (child == 0) {
    stop_at_step = step;
    maint_set_step_seam(stop_dead);
    ToolConsole console = console_capture();
    job(console);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Board {
  TestTempDir dir;
  BoardFiles names = board_names(dir / "VOTE.QST");
  std::string backup(int n) const { return backup_name(names.booth, n); }
  std::optional<std::string> read(const char* name) const {
    if (!dos_file_exists(dir / name)) return std::nullopt;
    return dir.read(name);
  }
  void write(const KeptPair& pair) const {
    dir.write("VOTE.QST", pair.booths);
    if (pair.has_voters) dir.write("VOTE.USR", pair.voters);
  }
  // The pair as the next program to hold the booth file sees it: a
  // committed run's .UTM takes the voter file's place once no .QNW is beside
  // it, and an empty voter file stands for none.
  KeptPair effective() const {
    std::optional<std::string> voters = read("VOTE.USR");
    if (!dos_file_exists(names.booth_temp) && dos_file_exists(names.voter_temp)) {
      voters = read("VOTE.UTM");
    }
    if (voters && voters->empty()) voters.reset();
    return pair_of(read("VOTE.QST").value_or("(none)"), voters ? &*voters : nullptr);
  }
};

void pack(ToolConsole& console, const Board& board) {
  pack_database(console, board.names);
}

TEST(BackupCrash, APackKilledAfterAnyStepLeavesEveryBackupWholeAndTheNewestKept) {
  const std::string voters = voter_file_bytes(40) + "partial";
  const KeptPair before = pair_of(booth_file_bytes(6, {1, 4}), &voters);
  // Three older backups, newest first, each of a board of its own size.
  std::vector<KeptPair> older;
  for (int n = 1; n <= 3; ++n) older.push_back(pair_of(booth_file_bytes(n, {}), &voters));
  const std::string side = network_side_file("At the PACK");
  int steps = 0;
  for (int step = 1;; ++step) {
    Board board;
    board.write(before);
    board.dir.write("VOTE.NET", side);
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(plant_backup(board.backup(n), older[n - 1]));
    if (!killed_after(step, [&](ToolConsole& c) { pack(c, board); })) break;
    steps = step;
    const std::string when = "killed after step " + std::to_string(step);
    bool newest_kept = false;
    for (int n = 1; n <= 3; ++n) {
      if (!backup_exists(board.backup(n))) continue;
      const KeptPair kept = kept_pair(board.backup(n));
      EXPECT_TRUE(kept.whole) << when << ": backup " << n;
      EXPECT_TRUE(kept == before || kept == older[0] || kept == older[1] || kept == older[2])
          << when << ": backup " << n << " holds " << kept.booths.size() << " bytes";
      newest_kept = newest_kept || kept == older[0] || kept == before;
      // A backup of the pair holds its side file; the older ones had none.
      EXPECT_EQ(kept_side(board.backup(n)), kept == before ? std::optional(side) : std::nullopt)
          << when << ": backup " << n;
    }
    EXPECT_EQ(board.read("VOTE.NET"), side) << when;
    EXPECT_TRUE(newest_kept) << when;
    EXPECT_FALSE(backup_exists(board.backup(4))) << when;

    // The next PACK finishes: the pair before the killed run is the newest
    // backup, the two before it follow, and nothing is left half made.
    ToolConsole console = console_capture();
    EXPECT_EQ(pack_database(console, board.names), maint_exit_completed) << when;
    EXPECT_TRUE(kept_pair(board.backup(1)) == before) << when;
    EXPECT_EQ(kept_side(board.backup(1)), side) << when;
    EXPECT_TRUE(kept_pair(board.backup(2)) == older[0]) << when;
    EXPECT_TRUE(kept_pair(board.backup(3)) == older[1]) << when;
    EXPECT_FALSE(backup_exists(board.backup(0))) << when;
    EXPECT_FALSE(backup_exists(board.backup(-1))) << when;
    EXPECT_EQ(board.read("VOTE.QST"), booth_bytes(0, false) + booth_bytes(2, false) +
                                          booth_bytes(3, false) + booth_bytes(5, false))
        << when;
  }
  // The leftover, the new file, its bytes, the moves, the rename and the
  // PACK's own steps: a seam that stopped reporting would pass untested.
  EXPECT_GE(steps, 14);
}

struct RestoreCase {
  const char* name;
  bool backup_has_voters;
};

// The number of the backup that holds `pair`, or 0.
int number_holding(const Board& board, const KeptPair& pair) {
  for (int n = 1; n <= 4; ++n) {
    if (kept_pair(board.backup(n)) == pair) return n;
  }
  return 0;
}

TEST(BackupCrash, ARestoreKilledAfterAnyStepLeavesOnePairAndLosesNeither) {
  const std::string packed_voters = voter_file_bytes(7);
  const KeptPair present = pair_of(booth_file_bytes(4, {}), &packed_voters);
  const std::string old_voters = voter_file_bytes(30) + "partial";
  for (const RestoreCase& c : {RestoreCase{"with voters", true}, RestoreCase{"without", false}}) {
    const KeptPair kept =
        pair_of(booth_file_bytes(6, {1, 4}), c.backup_has_voters ? &old_voters : nullptr);
    const std::string present_side = network_side_file("Present");
    const std::string kept_side_bytes = network_side_file("Kept");
    int steps = 0;
    for (int step = 1;; ++step) {
      Board board;
      board.write(present);
      board.dir.write("VOTE.NET", present_side);
      ASSERT_TRUE(plant_backup(board.backup(1), kept));
      ASSERT_TRUE(plant_side(board.backup(1), kept_side_bytes));
      const auto restore = [&](ToolConsole& console) { restore_database(console, board.names, 1); };
      if (!killed_after(step, restore)) break;
      steps = step;
      const std::string when = std::string(c.name) + ", killed after step " + std::to_string(step);
      const KeptPair seen = board.effective();
      EXPECT_TRUE(seen == present || seen == kept)
          << when << ": booths " << seen.booths.size() << ", voters " << seen.voters.size();
      for (int n = 1; n <= 3; ++n) {
        if (backup_exists(board.backup(n))) EXPECT_TRUE(kept_pair(board.backup(n)).whole) << when;
      }
      // The side file is always whole: the present one, or the backup's
      // begun afresh, its map of records kept (it maps records by their
      // keys; begun afresh, it signs nothing before the network answered).
      const std::map<QuestionId, LocalQuestion> kept_places = side_of(kept_side_bytes).places;
      const SideState now = side_of(board.read("VOTE.NET").value_or(""));
      EXPECT_TRUE(board.read("VOTE.NET") == present_side ||
                  (now.fresh && now.places == kept_places))
          << when;

      // Killed again while it recovers, then let through: the backup that
      // holds the pair wanted is restored, and the pair it replaces is kept.
      const int wanted = number_holding(board, kept);
      ASSERT_NE(wanted, 0) << when << ": the backup restored from is under a number";
      const auto again = [&](ToolConsole& console) {
        restore_database(console, board.names, wanted);
      };
      killed_after(1, again);
      ToolConsole console = console_capture();
      EXPECT_EQ(restore_database(console, board.names, wanted), maint_exit_completed)
          << when << console.captured;
      EXPECT_EQ(board.read("VOTE.QST"), kept.booths) << when;
      EXPECT_EQ(board.read("VOTE.USR"),
                c.backup_has_voters ? std::optional(old_voters) : std::nullopt)
          << when;
      EXPECT_FALSE(dos_file_exists(board.names.booth_temp)) << when;
      EXPECT_FALSE(dos_file_exists(board.names.voter_temp)) << when;
      EXPECT_FALSE(backup_exists(board.backup(0))) << when;
      EXPECT_FALSE(backup_exists(board.backup(-1))) << when;
      EXPECT_NE(number_holding(board, kept), 0) << when << ": the backup stays";
      EXPECT_NE(number_holding(board, present), 0) << when << ": the pair replaced is kept";
      const SideState back = side_of(board.read("VOTE.NET").value_or(""));
      EXPECT_TRUE(back.fresh && back.places == kept_places) << when;
      EXPECT_EQ(back.poll.questions.size(), 1u) << when;
      const PollEntry* kept_entry = back.poll.questions.begin()->second.origin_entry();
      ASSERT_TRUE(kept_entry && kept_entry->text) << when;
      EXPECT_EQ(kept_entry->text->question, "Kept") << when << ": not the backup's side file";
      // The pair replaced is kept with its side file; after a stop between
      // the side file's renewal and the commit, with the renewed one.
      const std::optional<std::string> replaced =
          kept_side(board.backup(number_holding(board, present)));
      const SideState replaced_state = side_of(replaced.value_or(""));
      EXPECT_TRUE(replaced == present_side ||
                  (replaced_state.fresh && replaced_state.places == kept_places))
          << when;
    }
    EXPECT_GE(steps, c.backup_has_voters ? 8 : 7) << c.name;
  }
}

}  // namespace
