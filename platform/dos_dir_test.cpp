/*
 * Runs the directory search and the current-directory calls against real trees in temporary
 * directories. Names are given in DOS form, often in another letter case than on disk, so path
 * resolution is exercised along with matching. The current directory is shared by the whole
 * process, so the tests that change it save it first and put it back at the end.
 */
#include "platform/dos_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace {

std::vector<std::string> names(const std::vector<DosDirEntry>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const DosDirEntry& e : entries) out.push_back(e.name);
  return out;
}

TEST(DosFindFiles, OrdinaryFilesWithSizesSortedByName) {
  TestTempDir dir;
  // A directory whose name fits "TLYMENU.A*", so that only its type can keep it out of the list;
  // the directory link and the FIFO below do the same.
  std::filesystem::create_directories(dir / "Screens/TLYMENU.ADIR");
  dir.write("Screens/tlymenu.ans", "12345");
  dir.write("Screens/TLYMENU.AVT", "123");
  dir.write("Screens/TLYMENU.BAK", "1");
  dir.write("Screens/TLYMENU", "");
  dir.write("Screens/README", "r");
  std::filesystem::create_symlink("TLYMENU.AVT", dir / "Screens/TLYMENU.ALINK");
  std::filesystem::create_directory_symlink("TLYMENU.ADIR", dir / "Screens/TLYMENU.ADLINK");
  ASSERT_EQ(mkfifo((dir / "Screens/TLYMENU.AFIFO").c_str(), 0600), 0);
  const std::string screens = "C:" + dir.path + "\\SCREENS\\";

  std::vector<DosDirEntry> menus = dos_find_files(screens + "TLYMENU.A*");
  // Sorted without regard to case, "tlymenu.ans" falls between ".ALINK" and ".AVT"; plain byte
  // order would put it last.
  ASSERT_EQ(names(menus),
            (std::vector<std::string>{"TLYMENU.ALINK", "tlymenu.ans", "TLYMENU.AVT"}));
  // The link's size is that of its target, "123", not the 11 bytes of the target's name.
  EXPECT_EQ(menus[0].size, 3);
  EXPECT_EQ(menus[1].size, 5);
  EXPECT_EQ(menus[2].size, 3);

  // "*.*" also takes names without a dot, as DOS does.
  EXPECT_EQ(names(dos_find_files(screens + "*.*")),
            (std::vector<std::string>{"README", "TLYMENU", "TLYMENU.ALINK", "tlymenu.ans",
                                      "TLYMENU.AVT", "TLYMENU.BAK"}));
  EXPECT_EQ(dos_find_files(screens).size(), 6u);
  // All but README: "tlymenu.*" matches the bare TLYMENU too.
  EXPECT_EQ(names(dos_find_files(screens + "tlymenu.*")).size(), 5u);
  EXPECT_TRUE(dos_find_files(screens + "*.QST").empty());
  EXPECT_TRUE(dos_find_files("C:" + dir.path + "\\NODIR\\*.*").empty());
}

TEST(DosFindFiles, RelativePatternSearchesTheCurrentDirectory) {
  TestTempDir dir;
  dir.write("TALLYBOX.QST", "q");
  std::string saved = dos_current_directory();
  ASSERT_EQ(dos_change_directory(dir.path), DosStatus::ok);
  EXPECT_EQ(names(dos_find_files("*.QST")), std::vector<std::string>{"TALLYBOX.QST"});
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST(DosCurrentDirectory, ChangeResolvesTheName) {
  TestTempDir dir;
  std::filesystem::create_directories(dir / "Vote");
  std::string saved = dos_current_directory();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(dos_change_directory("C:" + dir.path + "\\VOTE"), DosStatus::ok);
  // The directory is reported as spelled on disk, "Vote", not as asked for.
  EXPECT_EQ(dos_current_directory(), std::filesystem::canonical(dir / "Vote").string());
  EXPECT_EQ(dos_change_directory("\\NO\\SUCH\\DIR"), DosStatus::not_found);
  EXPECT_EQ(dos_current_drive(), 'C');
  EXPECT_EQ(dos_change_directory(saved), DosStatus::ok);
}

}  // namespace
