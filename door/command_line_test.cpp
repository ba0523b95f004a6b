/*
 * Feeds argument lists to read_command_line and checks the resulting CommandLine fields, with a
 * helper standing in for the local name prompt. The cases concentrate on where the kinds of
 * argument could be confused: whole-word switches against letter options that share a first
 * letter, empty values, and values that are cut or kept whole.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>

namespace {

// Hands out names in order, one for each time the parser asks, and an empty string once they run
// out. A test can therefore tell from the name kept how often the prompt ran.
CommandLine read(const std::vector<std::string>& args, std::vector<std::string> names = {}) {
  std::size_t asked = 0;
  return read_command_line(args, [&] { return asked < names.size() ? names[asked++] : ""; });
}

TEST(CommandLineTest, SwitchesInEitherFormAndCase) {
  // The /DEL switch turns delete_locked off, since that field starts out true; the other three
  // turn their fields on.
  const CommandLine line = read({"/nopage", "-NOHANG", "-noque", "/DEL"});
  EXPECT_TRUE(line.no_page);
  EXPECT_TRUE(line.no_hangup);
  EXPECT_TRUE(line.no_add);
  EXPECT_FALSE(line.delete_locked);
  EXPECT_FALSE(line.force_local);

  // A word without its prefix, an unknown letter, an empty argument and a lone dash must all leave
  // the defaults alone.
  const CommandLine none = read({"NOPAGE", "-X", "", "-"});
  EXPECT_FALSE(none.no_page);
  EXPECT_TRUE(none.delete_locked);
  EXPECT_FALSE(none.secondary_database);
  EXPECT_EQ(none.data_dir, "");
}

TEST(CommandLineTest, LineChoiceByWordInAnyCaseAndTheLastCounts) {
  // A later valid kind replaces an earlier one, even when it only restores automatic.
  struct Case {
    std::vector<std::string> args;
    LineChoice line;
  } cases[] = {
      {{}, LineChoice::automatic},
      {{"-LINESTDIO"}, LineChoice::standard_io},
      {{"/linesocket"}, LineChoice::socket},
      {{"-LineStdio", "-LINEAUTO"}, LineChoice::automatic},
      {{"-LINEMODEM"}, LineChoice::automatic},  // no such kind: ignored
      {{"-LINE"}, LineChoice::automatic},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.args).line, c.line) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  // -LOCAL is a switch of its own, not a kind of line.
  EXPECT_TRUE(read({"-LOCAL"}).force_local);
}

TEST(CommandLineTest, LetterOptionsTakeTheRestOfTheArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string drop_file_dir, data_dir, database;
    bool secondary;
  };
  // Only the exact word -DEL is a switch: -DELTA falls through to -D and gives the directory ELTA.
  // An empty -S does not wipe out an earlier one, so FIRST survives. A bare -P still selects the
  // secondary database, with an empty name; otherwise the name ends at the first dot or after 8
  // characters.
  const Case cases[] = {
      {{"-dc:\\vote"}, "", "C:\\VOTE", "", false},
      {{"-DELTA"}, "", "ELTA", "", false},
      {{"-SYSOP"}, "YSOP", "", "", false},
      {{"-Pmyvote.qst"}, "", "", "MYVOTE", true},
      {{"-P"}, "", "", "", true},
      {{"-P.qst"}, "", "", "", true},
      {{"-Pverylongname"}, "", "", "VERYLONG", true},
      {{"-S", "-D"}, "", "", "", false},
      {{"-Sfirst", "-S"}, "FIRST", "", "", false},
      {{"-D" + std::string(300, 'd')}, "", std::string(300, 'D'), "", false},
      {{"-S" + std::string(300, 's')}, std::string(300, 'S'), "", "", false},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.args);
    EXPECT_EQ(line.drop_file_dir, c.drop_file_dir) << c.args[0];
    EXPECT_EQ(line.data_dir, c.data_dir) << c.args[0];
    EXPECT_EQ(line.database_name, c.database) << c.args[0];
    EXPECT_EQ(line.secondary_database, c.secondary) << c.args[0];
  }
}

TEST(CommandLineTest, DirectoriesAreAlsoKeptAsTyped) {
  // The upper-cased and as-typed forms are separate fields, and both must come from the same
  // argument.
  const CommandLine line = read({"-d/srv/bbs/Vote", "-s../Node1", "-P" + std::string(9, 'p')});
  EXPECT_EQ(line.data_dir, "/SRV/BBS/VOTE");
  EXPECT_EQ(line.data_dir_as_typed, "/srv/bbs/Vote");
  EXPECT_EQ(line.drop_file_dir, "../NODE1");
  EXPECT_EQ(line.drop_file_dir_as_typed, "../Node1");
  // Paths are never cut, whatever their length.
  const CommandLine whole = read({"-D" + std::string(100, 'd'), "-S" + std::string(100, 's')});
  EXPECT_EQ(whole.data_dir_as_typed, std::string(100, 'd'));
  EXPECT_EQ(whole.drop_file_dir_as_typed, std::string(100, 's'));
}

TEST(CommandLineTest, ManagerLevelNeedsADigitAndNeverWraps) {
  struct Case {
    const char* arg;
    // Empty when no number could be read, which keeps that apart from -C0, a real level of zero. A
    // sign is accepted before the digits, and reading stops at the first other character, so 12abc
    // gives 12.
    std::optional<long> level;
  };
  const Case cases[] = {
      {"-C0", 0}, {"-C100", 100}, {"-c+7", 7},  {"-C-5", -5},       {"-C12abc", 12},
      {"-C", {}}, {"-C-", {}},    {"-Cx1", {}}, {"-C65636", 65636},  // not 100, as a 16-bit number
                                                                     // would wrap to
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read({c.arg}).manager_level, c.level) << c.arg;
  }
}

TEST(CommandLineTest, EachLocalSwitchAsksForTheNameAndTheLastAnswerIsCut) {
  // Getting the second name proves that the prompt ran twice, once for each form of the switch.
  const CommandLine twice = read({"-LOCAL", "/local"}, {"First Name", "Second Name"});
  EXPECT_TRUE(twice.force_local);
  EXPECT_EQ(twice.local_name, "Second Name");

  // 90 characters go in and MaxLocalName, 30, come out.
  const CommandLine long_name = read({"-LOCAL"}, {std::string(90, 'n')});
  EXPECT_EQ(long_name.local_name, std::string(30, 'n'));
}

}  // namespace
