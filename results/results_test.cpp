/*
 * Checks the results export from vote counts to finished files. question and file_of build booth
 * records in memory; these go straight into the tally and the format writers, or into a temporary
 * directory for read_results and the tallyresults program to open. Two tests use a second thread
 * that changes the file while the reader waits, with sleeps to order the steps.
 */
#include "results/results.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/dos_file.h"
#include "platform/published_file.h"
#include "results/results_command.h"
#include "results/results_formats.h"
#include "results/results_read.h"
#include "results/sauce_record.h"
#include "tools/testing/tool_fixtures.h"

namespace {

// The total is given apart from the answers, so a record can hold counts that do not add up. The
// fixed creation time makes the dates in the output predictable.
BoothRecord question(std::initializer_list<std::pair<const char*, int>> answers, int total) {
  BoothRecord record;
  set_field_text(record.question, "Which?");
  set_field_text(record.creator, "Ada");
  for (const auto& [text, votes] : answers) {
    set_field_text(record.answers[record.answer_count], text);
    record.votes[record.answer_count++] = static_cast<std::int16_t>(votes);
  }
  record.total_votes = static_cast<std::int16_t>(total);
  record.created = 786636187u;  // 1994-12-05 14:03:07 UTC
  return record;
}

// The bytes of a booth file: the encoded records back to back with no header, so record n starts
// at n * BoothRecordSize.
std::string file_of(const std::vector<BoothRecord>& records) {
  std::string file;
  for (const BoothRecord& record : records) {
    std::uint8_t bytes[BoothRecordSize];
    encode_booth(record, bytes);
    file.append(reinterpret_cast<char*>(bytes), BoothRecordSize);
  }
  return file;
}

TEST(ResultsTally, CountsAndPercentagesAreTheDoors) {
  struct Case {
    BoothRecord record;
    std::vector<unsigned> percents;
  };
  // Percentages are cut, not rounded: 1 of 40 is 2.5 and gives 2, 39 of 40 is 97.5 and gives 97,
  // so a column need not add up to 100. A total of 0 gives 0 for each answer. 9 of 3 would be 300
  // and is held at 100; -4 is held at 0, while the votes themselves come through as stored.
  const Case cases[] = {
      {question({{"a", 1}, {"b", 1}, {"c", 1}}, 3), {33, 33, 33}},
      {question({{"a", 1}, {"b", 39}}, 40), {2, 97}},
      {question({{"a", 0}, {"b", 0}}, 0), {0, 0}},
      // Damaged counts stay inside the columns.
      {question({{"a", 9}, {"b", -4}}, 3), {100, 0}},
  };
  for (const Case& c : cases) {
    QuestionTally tally = tally_question(c.record, 7);
    EXPECT_EQ(tally.position, 7);
    ASSERT_EQ(tally.answers.size(), c.percents.size());
    for (std::size_t k = 0; k < c.percents.size(); ++k) {
      EXPECT_EQ(tally.answers[k].percent, c.percents[k]) << k;
      EXPECT_EQ(tally.answers[k].votes, c.record.votes[k]);
    }
  }
}

TEST(ResultsRead, OnlyTheQuestionsCallersCanReachAndThatAreNotDeleted) {
  // Three records past the limit and a trailing fragment, all of which must be ignored.
  std::vector<BoothRecord> records(MaxBoothRecords + 3, question({{"a", 1}}, 1));
  records[1].deleted = 1;
  records[4].deleted = 9;
  std::string bytes = file_of(records) + "partial";
  std::vector<QuestionTally> tallies = results_of_booth_bytes(bytes);
  // The limit counts records in the file before deleted ones are dropped, so two deletions leave
  // MaxBoothRecords - 2 and no later record fills the gaps. The kept positions start 0, 2, 3, 5,
  // which puts position 5 at index 3.
  ASSERT_EQ(tallies.size(), static_cast<std::size_t>(MaxBoothRecords - 2));
  EXPECT_EQ(tallies[0].position, 0);
  EXPECT_EQ(tallies[1].position, 2);
  EXPECT_EQ(tallies[3].position, 5);
  EXPECT_EQ(tallies.back().position, MaxBoothRecords - 1);
}

TEST(ResultsRead, WaitsForAWriterAndReadsWhatItLeft) {
  TestTempDir dir;
  dir.write("TALLYBOX.QST", file_of({question({{"a", 1}}, 1)}));
  DosFile writer;
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", writer), DosStatus::ok);
  std::vector<QuestionTally> tallies;
  // With a wait of 0 the reader gives up while the writer still has the file open.
  EXPECT_EQ(read_results(dir / "TALLYBOX.QST", 0, tallies), DosStatus::access_denied);

  std::thread door([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string more = file_of({question({{"b", 2}}, 2)});
    dos_write_at(writer, BoothRecordSize, more.data(), more.size());
    dos_close(writer);
  });
  EXPECT_EQ(read_results(dir / "TALLYBOX.QST", 10, tallies), DosStatus::ok);
  // Joined before the next ASSERT, because a failing ASSERT returns from the test and destroying a
  // joinable thread ends the process.
  door.join();
  ASSERT_EQ(tallies.size(), 2u) << "the record the writer added before letting go";
  EXPECT_EQ(tallies[1].total_votes, 2);
  // A reader does not keep a writer out once it is done.
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", writer), DosStatus::ok);
  dos_close(writer);
}

TEST(ResultsRead, AFileRenamedOverTheNameWhileItWaitsIsTheOneRead) {
  // PACK's commit: the new booth file is renamed over the old one while the
  // old one is still held; a reader waiting meanwhile reads the new one.
  TestTempDir dir;
  dir.write("TALLYBOX.QST", file_of({question({{"old", 1}}, 1)}));
  dir.write("TALLYBOX.QNW", file_of({question({{"new", 5}}, 5), question({{"n", 1}}, 1)}));
  DosFile old_file;
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", old_file), DosStatus::ok);
  std::thread pack([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::filesystem::rename(dir / "TALLYBOX.QNW", dir / "TALLYBOX.QST");
    // The old file stays held for a moment after the rename, so the name already leads to the new
    // file while the lock on the old one still stands.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dos_close(old_file);
  });
  std::vector<QuestionTally> tallies;
  EXPECT_EQ(read_results(dir / "TALLYBOX.QST", 10, tallies), DosStatus::ok);
  pack.join();
  // The old file has one record and the new one two, so the count alone tells which was read.
  ASSERT_EQ(tallies.size(), 2u);
  EXPECT_EQ(tallies[0].answers[0].text, "new");
}

TEST(ResultsFormats, PlainLayoutInCp437AndUtf8) {
  BoothRecord record = question({{"Yes \x01", 2}, {"No", 1}}, 3);
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  std::vector<QuestionTally> tallies = {tally_question(record, 0)};
  ResultsPage page;
  const std::string rule(79, '-');
  // Each "|" stands for a line end, which differs between the two outputs. 2 of 3 votes is 66
  // percent and draws 20 "=", 1 of 3 is 33 percent and draws 10.
  const std::string body =
      "Which?|Question created by Ada on Mon Dec 05 14:03:07 1994||"
      "Response                        Votes  Percent  Graph|" +
      rule + "|Yes ?                           2       66%     ====================|" +
      "No                              1       33%     ==========|" + rule +
      "|                         TOTAL: 3|";
  std::string cp437 = body;
  std::string crlf;
  for (char c : cp437) crlf += c == '|' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(results_plain(tallies, page, false), crlf);
  std::string utf8;
  for (char c : body) utf8 += c == '|' ? std::string("\n") : std::string(1, c);
  // Byte 1 is a control character: the CP437 file shows it as "?", the UTF-8 one as the glyph
  // CP437 has at that code.
  utf8.replace(utf8.find("Yes ?"), 5, "Yes \u263a");
  EXPECT_EQ(results_plain(tallies, page, true), utf8);
}

TEST(ResultsFormats, WithoutCreatorsNoFormatNamesOne) {
  BoothRecord record = question({{"Yes", 2}}, 2);
  set_field_text(record.creator, "Quentin Creatorname");
  std::vector<QuestionTally> tallies = {tally_question(record, 0)};
  ResultsPage page;
  page.show_creators = false;
  const std::string outputs[] = {results_plain(tallies, page, false),
                                 results_plain(tallies, page, true), results_ansi(tallies, page),
                                 results_json(tallies, page), results_html(tallies, page)};
  for (const std::string& output : outputs) {
    EXPECT_EQ(output.find("Quentin"), std::string::npos) << output;
  }
  EXPECT_NE(outputs[0].find("Question created on Mon Dec 05"), std::string::npos);
  // With the switch on the name appears, so its absence above is not due to an empty field.
  page.show_creators = true;
  EXPECT_NE(results_json(tallies, page).find("\"creator\": \"Quentin Creatorname\""),
            std::string::npos);
}

TEST(ResultsFormats, SauceRecordFields) {
  SauceInfo info;
  info.title = "Voting Results";
  info.author = "A board\x1b[2J whose name is long";
  info.date = 1700000000;  // 2023-11-14 UTC
  info.file_size = 0x012345;
  info.lines = 300;
  const std::string sauce = sauce_record(info);
  ASSERT_EQ(sauce.size(), SauceRecordSize);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 35), "Voting Results" + std::string(21, ' '));
  // The escape byte becomes "?" and the text is cut at 20 characters, with no terminator.
  EXPECT_EQ(sauce.substr(42, 20), "A board?[2J whose na");
  EXPECT_EQ(sauce.substr(62, 20), std::string(20, ' '));
  EXPECT_EQ(sauce.substr(82, 8), "20231114");
  // The length is passed because the bytes include NUL, at which a plain literal would end.
  // 0x012345 is stored low byte first.
  EXPECT_EQ(sauce.substr(90, 4), std::string("\x45\x23\x01\x00", 4));
  // Both types are 1, then width 80 is 50 00 and 300 lines (0x012c) is 2c 01.
  EXPECT_EQ(sauce.substr(94, 6), std::string("\x01\x01\x50\x00\x2c\x01", 6));
  EXPECT_EQ(sauce.substr(106, 7), "IBM VGA");
}

TEST(ResultsCommandLine, FileNamesOptionsAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string base, data, out;
    unsigned formats;
  };
  // The part up to the last slash or backslash becomes the data directory, separator kept. A .qst
  // ending is dropped in either letter case, while the base keeps its own case. The point in
  // data.d is left alone. An option's value may follow "=" or be the next argument.
  const Case cases[] = {
      {{}, true, "TALLYBOX", "", ".", results_all_formats},
      {{"VOTE2"}, true, "VOTE2", "", ".", results_all_formats},
      {{"vote2.qst"}, true, "vote2", "", ".", results_all_formats},
      {{"LONGERNAME.QST"}, true, "LONGERNAME", "", ".", results_all_formats},
      {{"/bbs/data.d/vote2.qst"}, true, "vote2", "/bbs/data.d/", ".", results_all_formats},
      {{"C:\\VOTE\\VOTE2"}, true, "VOTE2", "C:\\VOTE\\", ".", results_all_formats},
      {{"--data=/d", "--out", "/w", "--formats=json,html"},
       true,
       "TALLYBOX",
       "/d",
       "/w",
       results_json_file | results_html_page},
      {{"--formats=pdf"}, false, "", "", "", 0},
      {{"--formats="}, false, "", "", "", 0},
      {{"--out"}, false, "", "", "", 0},
      {{"--utf8=yes"}, false, "", "", "", 0},
      {{"--colour"}, false, "", "", "", 0},
      {{"A", "B"}, false, "", "", "", 0},
      {{"--wait=soon"}, false, "", "", "", 0},
      {{"--name=../x"}, false, "", "", "", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"tallyresults"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ResultsCommand command;
    std::string error;
    const std::string what = c.args.empty() ? std::string("(none)") : c.args[0];
    ASSERT_EQ(parse_results_command(args, command, error), c.ok) << what << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << what;
      continue;
    }
    EXPECT_EQ(command.base, c.base) << what;
    EXPECT_EQ(command.data_directory, c.data) << what;
    EXPECT_EQ(command.out_directory, c.out) << what;
    EXPECT_EQ(command.formats, c.formats) << what;
  }
}

TEST(PublishedFile, ReplacesWholeOrNotAtAll) {
  TestTempDir dir;
  dir.write("page.html", "old");
  ASSERT_EQ(publish_file(dir / "page.html", "new page"), DosStatus::ok);
  EXPECT_EQ(dir.read("page.html"), "new page");
  struct stat st {};
  ASSERT_EQ(stat((dir / "page.html").c_str(), &st), 0);
  // The mask can only be read by setting it, so the old value is put back at once. With a mask of
  // 022 the expected mode is 0644, with 077 it is 0600.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask)
      << "readable by the web server, written by its owner only";

  // A target that cannot be replaced: it stays, and nothing is left beside it.
  std::filesystem::create_directory(dir / "busy.html");
  dir.write("busy.html/inside", "x");
  EXPECT_NE(publish_file(dir / "busy.html", "new"), DosStatus::ok);
  EXPECT_NE(publish_file(dir / "no-such-dir/page.html", "new"), DosStatus::ok);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    names.push_back(entry.path().filename());
  }
  // Directory order is unspecified, hence the sort. A temporary file left behind would show up as
  // an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"busy.html", "page.html"}));
}

TEST(TallyresultsProgram, ExitCodesAndTheDataDirectoryFromTheEnvironment) {
  TestTempDir data;
  TestTempDir web;
  data.write("VOTE2.QST", file_of({question({{"a", 1}}, 1)}));
  // The argument is lower case and the file upper case: it is found all the same, and the outputs
  // are named after the argument. SOURCE_DATE_EPOCH pins the generated time checked below.
  ProcessResult run = run_program("tallyresults", {"vote2", "--out", web.path}, web.path,
                                  {"TALLY=" + data.path, "SOURCE_DATE_EPOCH=0"});
  EXPECT_EQ(run.exit_code, results_exit_written) << run.output;
  for (const char* name : {"vote2.txt", "vote2.ans", "vote2.json", "vote2.html"}) {
    EXPECT_TRUE(std::filesystem::exists(web / name)) << name;
  }
  EXPECT_NE(web.read("vote2.json").find("\"generated\": \"1970-01-01T00:00:00Z\""),
            std::string::npos);

  run = run_program("tallyresults", {"missing"}, web.path, {"TALLY=" + data.path});
  EXPECT_EQ(run.exit_code, results_exit_unreadable) << run.output;
  EXPECT_FALSE(std::filesystem::exists(web / "missing.txt"));
  // The path is shown as TALLY gives it, letter case and all.
  EXPECT_NE(run.output.find("\"" + data.path + "/missing.QST\""), std::string::npos) << run.output;

  // The booth file is readable here, so the failure comes from the output directory, which does
  // not exist.
  run =
      run_program("tallyresults", {"--data", data.path, "VOTE2", "--out", web / "gone"}, web.path);
  EXPECT_EQ(run.exit_code, results_exit_write_failed) << run.output;

  run = run_program("tallyresults", {"--bogus"}, web.path);
  EXPECT_EQ(run.exit_code, results_exit_usage);
  EXPECT_NE(run.output.find("Usage:"), std::string::npos);
  // A misspelt option is unknown, with or without a value.
  run = run_program("tallyresults", {"--fromats=html"}, web.path);
  EXPECT_EQ(run.exit_code, results_exit_usage);
  EXPECT_NE(run.output.find("unknown option --fromats"), std::string::npos) << run.output;
}

}  // namespace
