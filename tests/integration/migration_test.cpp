// A board brought over from DOS after an interrupted PACK of that era, which
// renamed the booth file to BASE.TMP and was writing the new one: every
// leftover it can leave, with or without a voter file, run through each
// program as a process. No booth and no mark is lost, nothing is deleted
// that may be the only copy, and CHECK names the case without changing a
// byte.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "common/booth_record.h"
#include "common/voter_record.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

constexpr int booths = 6;
const std::vector<int> deleted = {2, 4};
constexpr int voters = 4;

std::string old_voters() {
  std::string file;
  for (int i = 0; i < voters; ++i) {
    std::string record(VoterRecordSize, '\0');
    const std::string name = "Caller " + std::to_string(i);
    record.replace(0, name.size(), name);
    for (int k = 0; k < booths; ++k) record[VoterNameFieldSize + k] = (i + k) % 2 == 0 ? 1 : 0;
    file += record;
  }
  return file;
}

// The undeleted records of `file`, whole, in order: the DOS-era PACK's output.
std::string kept(const std::string& file) {
  std::string out;
  for (std::size_t at = 0; at + BoothRecordSize <= file.size(); at += BoothRecordSize) {
    if (file[at + 572] == 0) out += file.substr(at, BoothRecordSize);
  }
  return out;
}

std::string text_at(const std::string& file, int n) {
  return std::string(field_text(
      decode_booth(reinterpret_cast<const std::uint8_t*>(file.data()) + n * BoothRecordSize)
          .question));
}

// Each caller's marks, by the question they lie on (undeleted questions).
std::set<std::string> marks_by_question(const std::string& booth_file,
                                        const std::string& voter_file) {
  std::set<std::string> marks;
  const int records = static_cast<int>(booth_file.size() / BoothRecordSize);
  for (std::size_t v = 0; v + VoterRecordSize <= voter_file.size(); v += VoterRecordSize) {
    for (int k = 0; k < records; ++k) {
      if (booth_file[k * BoothRecordSize + 572] != 0) continue;
      if (voter_file[v + VoterNameFieldSize + k] != 0) {
        marks.insert(voter_file.substr(v, 8) + "@" + text_at(booth_file, k));
      }
    }
  }
  return marks;
}

std::set<std::string> questions(const std::string& booth_file) {
  std::set<std::string> texts;
  for (int n = 0; n < static_cast<int>(booth_file.size() / BoothRecordSize); ++n) {
    if (booth_file[n * BoothRecordSize + 572] == 0) texts.insert(text_at(booth_file, n));
  }
  return texts;
}

struct Leftover {
  const char* name;
  bool booth_file_present;
  std::string booth_file;  // when present
  std::string copy;        // at .TMP
  bool old_pack;           // the copy is the DOS-era PACK's, to go back
  const char* check_says;
};

std::vector<Leftover> leftovers() {
  const std::string whole = booth_file_bytes(booths, deleted);
  const std::string packed = kept(whole);
  return {
      {"no booth file", false, "", whole, true, "missing or empty"},
      {"an empty booth file", true, "", whole, true, "missing or empty"},
      {"a cut booth file", true, packed.substr(0, BoothRecordSize + 100), whole, true,
       "cut or short of booths"},
      {"a shorter list", true, packed.substr(0, 2 * BoothRecordSize), whole, true,
       "cut or short of booths"},
      {"the whole packed list, the copy not yet removed", true, packed, whole, true,
       "cut or short of booths"},
      {"a .TMP that is no copy of the booth file", true, whole, "the sysop's notes", false,
       "no file of ours"},
  };
}

struct Program {
  const char* name;
  std::vector<std::string> args;
  bool changes;        // settles (CHECK only looks)
  bool keeps_marks;    // RESET clears them by design
  bool drops_deleted;  // PACK
};

const Program programs[] = {
    {"PACK", {"tallymaint", "PACK"}, true, true, true},
    {"RESET", {"tallymaint", "RESET"}, true, false, false},
    {"RESTORE", {"tallymaint", "RESTORE"}, true, true, false},
    {"CHECK", {"tallymaint", "CHECK"}, false, true, false},
    {"tallyresults", {"tallyresults", "--formats=text", "TALLYBOX"}, true, true, false},
};

TEST(Migration, EveryLeftoverOfTheDosEraPackThroughEveryProgramKeepsEveryBoothAndMark) {
  for (const Leftover& left : leftovers()) {
    for (bool with_voters : {true, false}) {
      for (const Program& program : programs) {
        const std::string when = std::string(left.name) + (with_voters ? "" : ", no voter file") +
                                 ", then " + program.name;
        TestTempDir data;
        TestTempDir start;
        if (left.booth_file_present) data.write("TALLYBOX.QST", left.booth_file);
        data.write("TALLYBOX.TMP", left.copy);
        if (with_voters) data.write("TALLYBOX.USR", old_voters());
        // What the board holds: the copy's booths when it is the PACK's.
        const std::string board = left.old_pack ? left.copy : left.booth_file;
        const std::set<std::string> marks_before =
            with_voters ? marks_by_question(board, old_voters()) : std::set<std::string>{};

        std::vector<std::string> args(program.args.begin() + 1, program.args.end());
        const ProcessResult run =
            run_program(program.args[0], args, start.path, {"TALLY=" + data.path});
        if (!program.changes) {
          // Without a booth file there is nothing to check but the copy.
          EXPECT_EQ(run.exit_code, left.booth_file_present ? 1 : 2) << when << run.output;
          EXPECT_NE(run.output.find(left.check_says), std::string::npos) << when << run.output;
          EXPECT_EQ(data.read("TALLYBOX.TMP"), left.copy) << when;
          EXPECT_EQ(dos_file_exists(data / "TALLYBOX.QST"), left.booth_file_present) << when;
          continue;
        }
        EXPECT_FALSE(dos_file_exists(data / "TALLYBOX.TMP")) << when << run.output;
        const std::string now = data.read("TALLYBOX.QST");
        EXPECT_EQ(questions(now), questions(board)) << when << run.output;
        if (!program.drops_deleted) {
          EXPECT_EQ(now.size(), board.size()) << when;
        }
        if (program.keeps_marks && with_voters) {
          EXPECT_EQ(marks_by_question(now, data.read("TALLYBOX.USR")), marks_before) << when;
        }
        // Whatever the settling replaced or moved is still there, named.
        const std::string aside = left.old_pack ? left.booth_file : left.copy;
        if (!aside.empty()) {
          EXPECT_EQ(data.read("TALLYBOX.K01"), aside) << when;
          EXPECT_NE(run.output.find("TALLYBOX.K01"), std::string::npos) << when << run.output;
        } else {
          EXPECT_FALSE(dos_file_exists(data / "TALLYBOX.K01")) << when;
        }
      }
    }
  }
}

}  // namespace
