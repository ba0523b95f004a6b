/*
 * Runs CHECK against small boards written to a temporary directory and compares its exit code and
 * findings with what the damage should give. Most tests start from a sound default Board, spoil it
 * in memory, write it out and run check_database in-process through check_in, which also tests the
 * line breaking. The last test starts the real tallymaint program and compares snapshots of the
 * directory taken before and after. Counters and marks must agree in a board unless a case means
 * them not to, so changes to the voters usually need counted_as_marked again.
 */
#include "maint/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "platform/dos_dir.h"
#include "platform/dos_file.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// A caller whose marks all lie on the first `booths` positions.
std::string sound_voter(int i, int booths) {
  // Zero filled, so the name ends in a NUL and the marks not set below stay clear.
  std::string record(VoterRecordSize, '\0');
  const std::string name = "Caller " + std::to_string(i);
  record.replace(0, name.size(), name);
  // Marks every second position: with 3 booths, 0 and 2. Two such callers give records 0 and 2 a
  // total of 2 and record 1 a total of 0, the numbers the expected findings below are built on.
  for (int k = 0; k < booths && k < MaxBoothRecords; k += 2) record[VoterNameFieldSize + k] = 1;
  return record;
}

// `booths` with every counter equal to the callers marked for it, as every
// program keeps them on a board that is not networked.
std::string counted_as_marked(std::string booths, const std::string& voters) {
  for (std::size_t at = 0; at + BoothRecordSize <= booths.size(); at += BoothRecordSize) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(booths.data() + at);
    BoothRecord record = decode_booth(bytes);
    // A record past the 200th has no mark field: no caller can be marked for it.
    const std::size_t position = at / BoothRecordSize;
    int marks = 0;
    // The position is tested in the loop condition, so for a record past the 200th the body never
    // runs, no byte beyond the mark fields is read as a mark, and the counter becomes 0.
    for (std::size_t v = 0; position < MaxBoothRecords && v + VoterRecordSize <= voters.size();
         v += VoterRecordSize) {
      marks += voters[v + VoterNameFieldSize + position] != 0 ? 1 : 0;
    }
    // All votes go to the second answer. The sum then equals the total only while a record has at
    // least two answers in use and its other counts are 0.
    record.votes[0] = 0;
    record.votes[1] = static_cast<std::int16_t>(marks);
    record.total_votes = static_cast<std::int16_t>(marks);
    encode_booth(record, bytes);
  }
  return booths;
}

// The order of the members matters: booth is counted from voters, so voters must be initialized
// first.
struct Board {
  std::string voters = sound_voter(0, 3) + sound_voter(1, 3);
  std::string booth = counted_as_marked(booth_file_bytes(3, {1}), voters);
  std::map<std::string, std::string> extra;  // further files: name -> bytes
};

// Offsets in a booth record, as its codec lays it out.
constexpr std::size_t CreatorAt = 573;
constexpr std::size_t AnswerCountAt = 536;
constexpr std::size_t VotesAt = 538;
// Follows from the layout: 15 counters of two bytes from 538 on end at 538 + 30 = 568.
constexpr std::size_t TotalAt = 568;
// Low byte first, as the record stores it: -5 is written as FB FF. It goes past the codec, so
// values a sound record would not hold can be planted.
void put16(std::string& file, std::size_t at, int value) {
  file[at] = static_cast<char>(value & 0xFF);
  file[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
std::size_t at(int record, std::size_t offset) {
  return record * BoothRecordSize + offset;
}

// The output here has wrapped findings joined to single lines again, not the text as the console
// received it.
struct RunResult {
  int exit_code;
  std::string output;
};

// The check looks its files up in the current directory, which belongs to the whole process; it is
// therefore changed for the run and put back afterwards. With the default wait of 0 a held file is
// given up on at once.
RunResult check_in(const TestTempDir& dir, int wait_seconds = 0) {
  const std::string before = dos_current_directory();
  EXPECT_EQ(dos_change_directory(dir.path), DosStatus::ok);
  ToolConsole console = console_capture();
  const int exit_code = check_database(console, board_names(""), wait_seconds);
  dos_change_directory(before);
  // Every line fits the 80 columns, broken between words; the findings are
  // read with their later lines joined again.
  const std::string& out = console.captured;
  std::string joined;
  for (std::size_t at = 0; at <= out.size();) {
    std::size_t end = out.find("\n\r", at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    std::size_t columns = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // skipped, so the three bytes of the square count as one column.
    for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
    // Three spaces mark a continued line: two of indent and the one put before a word. A finding's
    // first line has only one before its square.
    if (line.rfind("   ", 0) == 0) {
      EXPECT_NE(joined.back(), ' ') << "no word broken: " << line;
      // Drops the indent but keeps the third space, which becomes the gap between the two words.
      joined += line.substr(2);
    } else {
      // The output opens with a line break, so the first piece is empty and the joined text still
      // begins with a break. The whole-line searches of the tests depend on it.
      joined += (at == 0 ? "" : "\n\r") + line;
    }
    // After the last piece, end is out.size(), so this moves past the loop's limit and stops it.
    at = end + 2;
  }
  return {exit_code, joined};
}

void write_board(const TestTempDir& dir, const Board& board) {
  dir.write("TALLYBOX.QST", board.booth);
  // No voters means no file at all, not an empty one, so that the check meets
  // DosStatus::not_found.
  if (!board.voters.empty()) dir.write("TALLYBOX.USR", board.voters);
  for (const auto& [name, bytes] : board.extra) dir.write(name, bytes);
}

// Each case damages a fresh board and lists the findings it expects, in full. The list must be
// complete, not a sample, because the printed total is compared with its length: one fault that
// also sets off a second check fails the case.
TEST(CheckDatabase, EachFaultOfADamagedBoardIsReportedOnceWithItsRecord) {
  struct Case {
    const char* name;
    std::function<void(Board&)> damage;
    std::vector<std::string> findings;  // each a whole line, after its "■ "
  };
  const Case cases[] = {
      {"sound", [](Board&) {}, {}},
      {"booth file ends in a piece of a record",
       [](Board& b) { b.booth += std::string(100, 'x'); },
       {"TALLYBOX.QST record 3: the file ends in 100 byte(s) that are not a whole record"}},
      {"texts without NUL",
       [](Board& b) {
         // The whole field is overwritten, its last byte included, so no NUL remains in it.
         b.booth.replace(at(0, 0), QuestionFieldSize, QuestionFieldSize, 'q');
         // Slot index 3 is reported as slot 4, since answers are counted from 1 in the messages
         // while records are counted from 0.
         b.booth.replace(at(2, QuestionFieldSize + 3 * AnswerFieldSize), AnswerFieldSize,
                         AnswerFieldSize, 'a');
         b.booth.replace(at(2, CreatorAt), CreatorFieldSize, CreatorFieldSize, 'c');
       },
       {"TALLYBOX.QST record 0: the question has no NUL in its field",
        "TALLYBOX.QST record 2: answer slot 4 has no NUL in its field",
        "TALLYBOX.QST record 2: the creator has no NUL in its field"}},
      {"answer counts outside 0..15, not also a wrong sum",
       [](Board& b) {
         put16(b.booth, at(0, AnswerCountAt), 16);
         // With -1 no votes are summed, 0 against a total of 2, yet neither a wrong sum nor a
         // difference from the marks may follow: the first needs a sound answer_count, the second
         // counters that agree.
         put16(b.booth, at(2, AnswerCountAt), -1);
       },
       {"TALLYBOX.QST record 0: answer_count is 16, outside 0 to 15",
        "TALLYBOX.QST record 2: answer_count is -1, outside 0 to 15"}},
      {"negative counts that add up",
       [](Board& b) {
         put16(b.booth, at(0, VotesAt), -5);  // record 0: -5 + 2 = -3
         // The total is changed to match the sum, so that only the two signs are reported. A
         // negative total also keeps the record out of the comparison with the marks.
         put16(b.booth, at(0, TotalAt), -3);
       },
       {"TALLYBOX.QST record 0: answer 1 has -5 votes",
        "TALLYBOX.QST record 0: total_votes is -3"}},
      {"votes that do not add up to the total",
       [](Board& b) { put16(b.booth, at(2, TotalAt), 99); },
       {"TALLYBOX.QST record 2: the votes of the answers add up to 2, total_votes is 99"}},
      {"flag bytes other than 0 and 1",
       [](Board& b) {
         b.booth[at(1, 571)] = 2;
         // Must come out as 255 and not -1, which holds because the check reads the flag as an
         // unsigned byte.
         b.booth[at(1, 572)] = static_cast<char>(255);
         b.booth[at(2, 570)] = 7;
       },
       {"TALLYBOX.QST record 1: mandatory is 2, not 0 or 1",
        "TALLYBOX.QST record 1: deleted is 255, not 0 or 1",
        "TALLYBOX.QST record 2: allow_add is 7, not 0 or 1"}},
      {"records beyond the 200th",
       [](Board& b) {
         // The caller's marks reach up to position 198 and the records from 200 on are counted as
         // 0, so their place in the file is the only fault.
         b.voters = sound_voter(0, 200);
         b.booth = counted_as_marked(booth_file_bytes(203, {}), b.voters);
       },
       {"TALLYBOX.QST record 200: this record and the 2 after it lie beyond the 200th: the "
        "door never shows them and no caller's marks reach them"}},
      {"voter file ends in a piece of a record",
       [](Board& b) { b.voters += "Half a caller"; },
       {"TALLYBOX.USR record 2: the file ends in 13 byte(s) that are not a whole record"}},
      {"the same name twice, named by records only",
       [](Board& b) {
         // Puts callers 0, 1, 3, 0, 3 in records 0 to 4: record 3 repeats record 0, and record 4
         // repeats record 2.
         b.voters += sound_voter(3, 3) + sound_voter(0, 3) + sound_voter(3, 3);
         // The added callers are marked too; without a new count, records 0 and 2 would say 2
         // votes against 5 marks and add findings of their own.
         b.booth = counted_as_marked(b.booth, b.voters);
       },
       {"TALLYBOX.USR record 3: the same name as voter record 0",
        "TALLYBOX.USR record 4: the same name as voter record 2"}},
      {"marks beyond the booth file",
       [](Board& b) {
         // Positions 5 and 199 both lie past the 3 booths, hence 2 marks from 5 on. No counter
         // exists for them, so the comparison with the marks stays quiet.
         b.voters[VoterRecordSize + VoterNameFieldSize + 5] = 1;
         b.voters[VoterRecordSize + VoterNameFieldSize + 199] = 1;
       },
       {"TALLYBOX.USR record 1: 2 mark(s) for booth positions from 5 on, beyond the booth "
        "file's 3 record(s)"}},
      {"a PACK stopped before its commit",
       [](Board& b) {
         // Both new files are present, which is the state before the commit. The original voter
         // file is still the one checked, so the contents of these two lead to no findings about
         // records.
         b.extra["TALLYBOX.QNW"] = booth_file_bytes(2, {});
         b.extra["TALLYBOX.UTM"] = "half";
       },
       {"TALLYBOX.QNW: left by a PACK, RESET or RESTORE that stopped before its commit: "
        "\"TALLYBOX.QST\" and \"TALLYBOX.USR\" are the original pair and whole; the next "
        "program removes it"}},
      {"a PACK stopped after its commit: its voter file is the one checked",
       [](Board& b) {
         // The .UTM alone, without a .QNW, is the state after the commit. Its three callers mark
         // booths 0 and 2 three times while the counters still say 2, which shows that this file
         // was read and not the .USR.
         b.extra["TALLYBOX.UTM"] = sound_voter(0, 3) + sound_voter(1, 3) + sound_voter(1, 3);
       },
       {"TALLYBOX.UTM: left by a PACK, RESET or RESTORE that stopped after its commit: the "
        "voter marks wait in it to take the place of \"TALLYBOX.USR\" (checked in its place)",
        "TALLYBOX.UTM record 2: the same name as voter record 1",
        "TALLYBOX.QST record 0: \"Question number 0\" counts 2 vote(s) but 3 caller(s) are "
        "marked as having voted on it",
        "TALLYBOX.QST record 2: \"Question number 2\" counts 2 vote(s) but 3 caller(s) are "
        "marked as having voted on it"}},
      {"an interrupted DOS-era PACK: the whole copy beside a short booth file",
       [](Board& b) {
         // The copy has to be taken before the next statement cuts the booth file short.
         b.extra["TALLYBOX.TMP"] = b.booth;
         // Record 1 is deleted: the new file had record 0 and part of 2.
         b.booth = b.booth.substr(0, BoothRecordSize) + b.booth.substr(2 * BoothRecordSize, 100);
       },
       {"TALLYBOX.TMP: the whole booth file, left by an interrupted PACK of the DOS era, "
        "beside \"TALLYBOX.QST\" cut or short of booths: the next program puts the copy back "
        "(the booth file it replaces kept as \"TALLYBOX.Knn\")",
        "TALLYBOX.QST record 1: the file ends in 100 byte(s) that are not a whole record",
        "TALLYBOX.USR record 0: 1 mark(s) for booth positions from 2 on, beyond the booth "
        "file's 1 record(s)",
        "TALLYBOX.USR record 1: 1 mark(s) for booth positions from 2 on, beyond the booth "
        "file's 1 record(s)"}},
      {"a .TMP that is no copy of the booth file",
       [](Board& b) { b.extra["TALLYBOX.TMP"] = "someone's notes"; },
       {"TALLYBOX.TMP: no file of ours: the next program moves it aside to \"TALLYBOX.Knn\""}},
      {"no voter file yet",
       [](Board& b) {
         // With no callers there are no marks, so the counters must be brought to 0 for the board
         // to be sound.
         b.voters.clear();
         b.booth = counted_as_marked(b.booth, "");
       },
       {}},
      {"a counter that differs from its marks",
       [](Board& b) { b.booth = counted_as_marked(b.booth, b.voters + sound_voter(2, 3)); },
       {"TALLYBOX.QST record 0: \"Question number 0\" counts 3 vote(s) but 2 caller(s) are "
        "marked as having voted on it",
        "TALLYBOX.QST record 2: \"Question number 2\" counts 3 vote(s) but 2 caller(s) are "
        "marked as having voted on it"}},
      {"a networked board's counters hold other systems' votes",
       [](Board& b) {
         // The same mismatch as in the case before; the presence of the .NET file is all that
         // silences it.
         b.booth = counted_as_marked(b.booth, b.voters + sound_voter(2, 3));
         b.extra["TALLYBOX.NET"] = "side";
       },
       {}},
  };
  for (const Case& c : cases) {
    TestTempDir dir;
    Board board;
    c.damage(board);
    write_board(dir, board);
    RunResult result = check_in(dir);
    EXPECT_EQ(result.exit_code, c.findings.empty() ? check_exit_sound : check_exit_findings)
        << c.name << result.output;
    for (const std::string& finding : c.findings) {
      // The break on both sides pins a whole line, so extra words at the end would fail. The break
      // after it is there even for the last finding, because the total line follows.
      EXPECT_EQ(count_of(result.output, "\n\r ■ " + finding + "\n\r"), 1)
          << c.name << ": " << finding << result.output;
    }
    // Together with the exact lines above, this rules out findings the case does not list.
    EXPECT_NE(result.output.find("Total " + std::to_string(c.findings.size()) + " finding(s)"),
              std::string::npos)
        << c.name << result.output;
    // The names in the voter records begin with \"Caller \", so a finding that quoted one would be
    // caught here.
    EXPECT_EQ(result.output.find("Caller "), std::string::npos) << c.name << ": no caller named";
  }
}

// Fills both files to their limits. The highest counter is 30000, one mark from each caller, which
// still fits a signed 16-bit field; booths at odd positions stay at 0.
TEST(CheckDatabase, AFullSoundBoardHasNoFinding) {
  TestTempDir dir;
  Board board;
  board.voters.clear();
  for (int i = 0; i < MaxVoterRecords; ++i) board.voters += sound_voter(i, MaxBoothRecords);
  board.booth = counted_as_marked(booth_file_bytes(MaxBoothRecords, {1, 7, 199}), board.voters);
  write_board(dir, board);
  RunResult result = check_in(dir);
  EXPECT_EQ(result.exit_code, check_exit_sound) << result.output.substr(0, 2000);
  EXPECT_NE(result.output.find("Total 0 finding(s) in 200 Voting Booth(s) and 30000 User"),
            std::string::npos);
}

TEST(CheckDatabase, AFileThatCannotBeReadEndsTheCheckWithTwo) {
  TestTempDir missing;
  RunResult result = check_in(missing);
  EXPECT_EQ(result.exit_code, check_exit_unreadable);
  EXPECT_NE(result.output.find("Error Opening \"TALLYBOX.QST\" (not found)"), std::string::npos);

  // The two files are opened at different steps of the check, so each is held in turn on an
  // otherwise sound board; the message must name the one that is held.
  for (const char* held_name : {"TALLYBOX.QST", "TALLYBOX.USR"}) {
    TestTempDir dir;
    write_board(dir, Board());
    DosFile writer;
    ASSERT_EQ(dos_open(dir / held_name, "r+b", writer), DosStatus::ok);
    // A wait of 0 keeps the test from sitting out the time allowed for a writer.
    result = check_in(dir, 0);
    dos_close(writer);
    EXPECT_EQ(result.exit_code, check_exit_unreadable) << held_name;
    EXPECT_NE(result.output.find(std::string("Error Opening \"") + held_name + "\" (access"),
              std::string::npos)
        << held_name << result.output;
  }
}

TEST(CheckDatabase, WaitsForAWriterToLetGoThenChecksWhatItLeft) {
  TestTempDir dir;
  write_board(dir, Board());
  DosFile writer;
  // Held before the thread starts, so the check cannot get to the file first.
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", writer), DosStatus::ok);
  // The thread uses writer and dir by reference: both must live until the join, and this thread
  // leaves writer alone until then.
  std::thread door([&] {
    // The writer's last act before it lets go: a vote whose total is not
    // counted with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const char total = 77;
    // One byte is enough: it is the low half of the total, whose high half is 0, so 2 becomes 77
    // while the votes still add up to 2.
    dos_write_at(writer, at(0, TotalAt), &total, 1);
    dos_close(writer);
  });
  // Ten seconds leave ample room for the 200 milliseconds of the writer. Finding the 77 proves
  // that the bytes were read after it let go.
  RunResult result = check_in(dir, 10);
  door.join();
  EXPECT_EQ(result.exit_code, check_exit_findings) << result.output;
  EXPECT_NE(result.output.find("record 0: the votes of the answers add up to 2, total_votes is 77"),
            std::string::npos)
      << result.output;
}

// Compared member by member, so a change of content, time or permissions alone makes two states
// differ.
struct FileState {
  std::string bytes;
  std::int64_t mtime_ns;
  unsigned mode;
  bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> snapshot(const std::string& directory) {
  std::map<std::string, FileState> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat st {};
    stat(entry.path().c_str(), &st);
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename()] = {std::string(std::istreambuf_iterator<char>(in), {}),
                                      st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                                      static_cast<unsigned>(st.st_mode)};
  }
  struct stat st {};
  stat(directory.c_str(), &st);
  // The directory is recorded too, under a name the iterator never returns. Its time moves when an
  // entry is made or removed, so a scratch file that was already deleted again would still show.
  files["."] = {"", st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                static_cast<unsigned>(st.st_mode)};
  return files;
}

// Output that is not a terminal dates each line; two runs may fall in two
// different seconds, so they are compared without the dates.
std::string without_dates(const std::string& output) {
  std::string kept;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    // The newline stays with its line, so the pieces put together give the text back unchanged
    // apart from the dates.
    end = end == std::string::npos ? output.size() : end + 1;
    std::string line = output.substr(start, end - start);
    // A date such as \"2000-01-02 03:04:05\" takes 19 characters, with its separators at 4, 7, 10,
    // 13 and 16. The length is tested first, so a short line is never indexed past its end.
    const bool dated = line.size() > 20 && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
                       line[13] == ':' && line[16] == ':';
    kept += dated ? line.substr(19) : line;
    start = end;
  }
  return kept;
}

// The board is damaged in several ways at once, because a sound one would give the program nothing
// it might be tempted to repair. The leftover .UTM is the telling one: it must still be there
// afterwards.
TEST(CheckDatabase, TallymaintCheckChangesNoByteAndNoTime) {
  TestTempDir dir;
  Board board;
  board.booth += "piece";
  put16(board.booth, at(0, AnswerCountAt), 40);
  board.voters += sound_voter(0, 3) + "piece";
  board.extra["TALLYBOX.UTM"] = sound_voter(0, MaxBoothRecords) + "x";
  write_board(dir, board);
  // Times a rewrite would change even within the same clock tick.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type{});
  }
  const auto before = snapshot(dir.path);
  ProcessResult result = run_program("tallymaint", {"CHECK"}, dir.path);
  EXPECT_EQ(result.exit_code, check_exit_findings) << result.output;
  // A lower-case command with the file named must give the same report. It runs before the second
  // snapshot, so that covers both runs.
  ProcessResult sound_named = run_program("tallymaint", {"check", "TALLYBOX.QST"}, dir.path);
  EXPECT_EQ(without_dates(sound_named.output), without_dates(result.output));
  EXPECT_NE(without_dates(result.output), result.output) << "a log's lines are dated";
  EXPECT_TRUE(snapshot(dir.path) == before) << "every file as it was";
}

}  // namespace
