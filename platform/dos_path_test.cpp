/*
 * Checks path resolution against real files in a temporary directory, and wildcard matching on
 * plain strings. Each test runs a table or a few calls and compares exact results, so the spelling
 * of a resolved path counts as well as the file it reaches. The resolution tests must create their
 * files first, because a missing component is returned as given.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace {

// Turns "/tmp/x" into "C:\tmp\x", so the drive prefix and the backslashes are exercised together.
std::string to_dos(const std::string& posix) {
  std::string dos = "C:" + posix;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

TEST(DosResolvePath, MatchesExistingComponentsWithoutRegardToCase) {
  TestTempDir root;
  std::filesystem::create_directories(root / "Vote");
  root.write("Vote/TallyBox.QST", "");
  // Two names differing only in case show that the spelling given is tried before the directory is
  // searched; this needs a file system that tells them apart.
  root.write("Vote/data.txt", "");
  root.write("Vote/DATA.TXT", "");
  const std::string dos_root = to_dos(root.path);

  // Expected paths keep ".." as a component, since resolving does not collapse it. In the NoDir
  // case the search ends at the first missing part, and Sub and X.Y are appended as spelled.
  struct Case {
    std::string given, expected;
  } cases[] = {
      {dos_root + "\\VOTE\\TALLYBOX.QST", root / "Vote/TallyBox.QST"},
      {dos_root + "/vote/tallybox.qst", root / "Vote/TallyBox.QST"},
      {dos_root + "\\Vote/TallyBox.QST", root / "Vote/TallyBox.QST"},
      {root.path + "\\\\VOTE\\\\TALLYBOX.QST", root / "Vote/TallyBox.QST"},
      {dos_root + "\\VOTE\\", root / "Vote"},
      {dos_root + "\\VOTE\\..\\VOTE\\TALLYBOX.QST", root / "Vote/../Vote/TallyBox.QST"},
      // An exact match wins over a match in another case.
      {dos_root + "\\VOTE\\DATA.TXT", root / "Vote/DATA.TXT"},
      {dos_root + "\\VOTE\\data.txt", root / "Vote/data.txt"},
      // Missing names keep the program's spelling, below any existing part.
      {dos_root + "\\VOTE\\New.Qst", root / "Vote/New.Qst"},
      {dos_root + "\\NoDir\\Sub\\X.Y", root / "NoDir/Sub/X.Y"},
      {"\\", "/"},
      {"C:", "."},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_resolve_path(c.given), c.expected) << "given " << c.given;
  }
}

TEST(DosResolvePath, RelativeNamesStayRelative) {
  TestTempDir root;
  std::filesystem::create_directories(root / "Vote");
  root.write("Vote/TallyBox.QST", "");
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end for later tests. The checks between are EXPECT, not ASSERT, so that a mismatch still
  // reaches the restoring call.
  std::string saved = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(root.path.c_str()), 0);
  EXPECT_EQ(dos_resolve_path("VOTE\\TALLYBOX.QST"), "Vote/TallyBox.QST");
  EXPECT_EQ(dos_resolve_path("C:vote\\new.usr"), "Vote/new.usr");
  EXPECT_EQ(dos_resolve_path(".\\VOTE"), "./Vote");
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST(DosWildcardMatch, FollowsDosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"*.*", "archive.tar.gz", true},
      {"*", "A.B", true},
      {"TLYMENU.A*", "tlymenu.ans", true},
      {"TLYMENU.A*", "TLYMENU.AVT", true},
      {"TLYMENU.A*", "TLYMENU.A", true},
      {"TLYMENU.A*", "TLYMENU.BAK", false},
      {"TLYMENU.A*", "TLYMENU", false},
      {"TLYMENU.A*", "XTLYMENU.ANS", false},
      {"NAME.*", "NAME", true},
      {"NAME.*", "name.txt", true},
      {"NAME.*", "NAMES.txt", false},
      {"NAME", "NAME", true},
      {"NAME", "NAME.BAK", false},
      {"TALLY???.LOG", "TALLY001.LOG", true},
      {"TALLY???.LOG", "TALLY1.LOG", true},  // a "?" past the end matches nothing
      {"TALLY???.LOG", "TALLY0001.LOG", false},
      {"?.B", "A.B", true},
      {"?.B", ".B", true},
      {"A?C", "AC", false},
      {"*.QST", "tallybox.qst", true},
      {"*.QST", "tallybox.qst.tmp", false},
      {"T*X.QST", "TALLYBOX.QST", true},
      {"T*X.QST", "TALLYBOY.QST", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

}  // namespace
