#include "kit/drop_file_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_temp_dir.h"

namespace {

const char* const door32 = "0\n-1\n38400\nSynchronet\n1\nDoor Caller\nDC\n10\n20\n1\n2\n";
const char* const dorinfo =
    "THE BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOE\r\nDORINFO\r\nPERTH\r\n2\r\n"
    "50\r\n45\r\n";
const char* const chain_short = "1\nX\n";

void age(const TestTempDir& dir, const std::string& name, int seconds) {
  auto path = std::filesystem::path(dir / name);
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(seconds));
}

TEST(DropFileSearch, NamesAnyCaseNewestTaken) {
  TestTempDir dir;
  dir.write("door32.sys", door32);
  dir.write("DORINFO1.DEF", dorinfo);
  age(dir, "door32.sys", 3600);  // left over from an earlier call
  DropInfo info;
  std::string path;
  ASSERT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::found);
  EXPECT_EQ(info.kind, DropFileKind::dorinfo);
  EXPECT_EQ(path, dir / "DORINFO1.DEF");

  age(dir, "DORINFO1.DEF", 7200);
  ASSERT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::found);
  EXPECT_EQ(info.kind, DropFileKind::door32_sys);
  EXPECT_EQ(info.caller_name, "Door Caller");
}

TEST(DropFileSearch, OneSetOfFilesGivesTheRichestKindAndTheDorinfoBeside) {
  TestTempDir dir;
  dir.write("door32.sys", door32);
  dir.write("dorinfo1.def", dorinfo);
  DropInfo info;
  std::string path;
  ASSERT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::found);
  EXPECT_EQ(info.kind, DropFileKind::door32_sys);
  EXPECT_EQ(info.sysop_name, "SAM SYSOP") << "taken from the DORINFO beside it";
  EXPECT_EQ(info.system_name, "THE BBS");
}

TEST(DropFileSearch, DirectoriesInOrderAndNodes) {
  TestTempDir first, second;
  second.write("DORINFO3.DEF", dorinfo);
  DropInfo info;
  std::string path;
  EXPECT_EQ(find_drop_file({first.path, second.path}, 2, info, path), DropSearch::not_found)
      << "another node's DORINFO is not ours";
  ASSERT_EQ(find_drop_file({first.path, second.path}, 3, info, path), DropSearch::found);
  EXPECT_EQ(info.node, 3);
  ASSERT_EQ(find_drop_file({first.path, second.path}, 0, info, path), DropSearch::found);
}

TEST(DropFileSearch, MalformedIsNotMissing) {
  TestTempDir dir;
  dir.write("CHAIN.TXT", chain_short);
  DropInfo info;
  std::string path;
  EXPECT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::malformed);
  EXPECT_EQ(find_drop_file({dir / "missing"}, 0, info, path), DropSearch::not_found);
}

}  // namespace
