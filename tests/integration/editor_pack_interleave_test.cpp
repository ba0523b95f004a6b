// The editor meeting a PACK stopped, or killed, at each of its steps: it
// waits for the stopped one and settles what the killed one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "editor/booth_records.h"
#include "platform/testing/temp_dir.h"
#include "tests/integration/interleave_board.h"

namespace {

// tallymaint-seamed `mode` `step` PACK in `dir`: returns the pid of a run
// stopped there, or -1 with `exit_code` when it ended (0) or died.
pid_t run_pack(const TestTempDir& dir, const char* mode, int step, int& exit_code) {
  bool ended_normally = false;
  return interleave::start_seamed(dir.path, mode, step, "PACK", ended_normally, exit_code);
}

std::string booth_record(char fill, bool deleted) {
  std::string record(613, fill);
  record[572] = deleted ? 1 : 0;  // the deleted flag
  return record;
}

TEST(EditorBoothRecords, APackStoppedAtAnyStepIsWaitedForAndOneKilledThereIsSettled) {
  const std::string old_booths =
      booth_record('a', false) + booth_record('b', true) + booth_record('c', false);
  const std::string packed = booth_record('a', false) + booth_record('c', false);
  std::string voters(2 * 236, '\0');
  voters.replace(0, 4, "Ann");
  voters[36 + 2] = 1;  // Ann voted on the third question
  for (const char* mode : {"stop", "kill"}) {
    for (int step = 1;; ++step) {
      TestTempDir dir;
      dir.write("TALLYBOX.QST", old_booths);
      dir.write("TALLYBOX.USR", voters);
      int code = -1;
      const pid_t pack = run_pack(dir, mode, step, code);
      const std::string when = std::string(mode) + " at step " + std::to_string(step);
      std::unique_ptr<BoothRecords> store;
      if (std::string(mode) == "stop") {
        if (pack < 0) {
          EXPECT_EQ(code, 0) << when;
          break;
        }
        // The editor waits for the PACK, as every program does, and then
        // opens the packed file.
        std::thread go_on([pack] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          kill(pack, SIGCONT);
        });
        EXPECT_EQ(open_booth_records(dir / "TALLYBOX.QST", store), DosStatus::ok) << when;
        go_on.join();
        int status = 0;
        waitpid(pack, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when;
        EXPECT_EQ(dir.read("TALLYBOX.QST"), packed) << when;
        EXPECT_FALSE(dos_file_exists(dir / "TALLYBOX.QNW")) << when;
        continue;
      }
      if (code == 0) break;
      // Killed: the editor opens whatever the kill left and settles it, so
      // that what it saves is saved on a whole pair.
      ASSERT_EQ(open_booth_records(dir / "TALLYBOX.QST", store), DosStatus::ok) << when;
      const std::string booths = dir.read("TALLYBOX.QST");
      EXPECT_TRUE(booths == old_booths || booths == packed) << when;
      EXPECT_FALSE(dos_file_exists(dir / "TALLYBOX.QNW")) << when;
      EXPECT_FALSE(dos_file_exists(dir / "TALLYBOX.UTM")) << when;
      const std::string marks = dir.read("TALLYBOX.USR");
      ASSERT_EQ(marks.size(), voters.size()) << when;
      // Ann's mark stays with the third question wherever it now lies.
      EXPECT_EQ(marks[36 + (booths == packed ? 1 : 2)], 1) << when;
      store.reset();
      EXPECT_EQ(run_pack(dir, "count", 0, code), -1);
      EXPECT_EQ(code, 0) << when;
      EXPECT_EQ(dir.read("TALLYBOX.QST"), packed) << when;
    }
  }
}

}  // namespace
