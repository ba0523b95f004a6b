/*
 * Runs find_drop_file against real files that each test writes into its own temporary directory.
 * The choice rests on file times, and files written one after the other fall within the same
 * minute, so they form one set unless age pushes one of them back. The text fixtures and exitinfo
 * disagree on purpose in caller, minutes and names, so the values in DropInfo show which file each
 * field came from.
 */
#include "kit/drop_file_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace {

const char* const door32 = "0\n-1\n38400\nSynchronet\n1\nDoor Caller\nDC\n10\n20\n1\n2\n";
const char* const dorinfo =
    "THE BBS\r\nSAM\r\nSYSOP\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nJOE\r\nDORINFO\r\nPERTH\r\n2\r\n"
    "50\r\n45\r\n";
// Two lines are too few for a CHAIN.TXT, so the file is found but refused.
const char* const chain_short = "1\nX\n";

// Moves the file's time back from what it is now, not from the present moment, so repeated calls
// on one file add up.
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

  // DORINFO1.DEF is now about two hours old and door32.sys one, so the order is reversed, still
  // far outside the one-minute window. The same info is reused, so the second search must replace
  // what the first one left.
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

// A QuickBBS-layout EXITINFO.BBS of `size` bytes, its AVATAR bit as asked
// (only the RemoteAccess 2.x layout has one; 2363 bytes).
std::string exitinfo(std::size_t size, bool avatar = false) {
  std::string b(size, '\0');
  // Pascal string: the length byte 3 at 241, then the text from 242.
  b[241] = 3;
  b.replace(242, 3, "Ann");
  b[360] = 0x08;
  b[435] = 99;  // Synchronet's allowance for the level, not the minutes left
  if (size >= 2363) {
    // At this size the attribute byte is read from 675 instead of 360, so the ANSI bit is set
    // again there.
    b[675] = 0x08;
    b[676] = avatar ? 0x02 : 0;
  }
  return b;
}

TEST(DropFileSearch, ExitinfoAndDorinfoOfOneCall) {
  TestTempDir dir;
  // 903 bytes lies between 477 and 1492, the QuickBBS size class.
  dir.write("EXITINFO.BBS", exitinfo(903));
  dir.write("DORINFO1.DEF", dorinfo);
  DropInfo info;
  std::string path;
  ASSERT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::found);
  EXPECT_EQ(info.kind, DropFileKind::exitinfo_quickbbs);
  EXPECT_EQ(info.caller_name, "Ann");
  EXPECT_EQ(info.sysop_name, "SAM SYSOP");
  // EXITINFO.BBS gives no node and the search was given 0, so the 1 comes from the name
  // DORINFO1.DEF.
  EXPECT_EQ(info.node, 1);
  // The record's own time limit says 99, which the DORINFO beside it must override.
  EXPECT_EQ(info.minutes_left, 45) << "minutes left from the DORINFO";

  // DORINFO graphics 2 (line 10 of the fixture) is AVATAR only when the
  // RemoteAccess EXITINFO written with it says so.
  for (bool avatar : {false, true}) {
    TestTempDir ra;
    ra.write("DORINFO1.DEF", dorinfo);
    ra.write("EXITINFO.BBS", exitinfo(2363, avatar));
    // A fresh record for each pass, as read_exitinfo sets avatar but does not clear it.
    DropInfo chosen;
    ASSERT_EQ(find_drop_file({ra.path}, 0, chosen, path), DropSearch::found);
    EXPECT_EQ(chosen.kind, DropFileKind::exitinfo_ra2);
    EXPECT_EQ(chosen.avatar, avatar);
  }
}

TEST(DropFileSearch, DirectoriesInOrderAndNodes) {
  TestTempDir first, second;
  second.write("DORINFO3.DEF", dorinfo);
  DropInfo info;
  std::string path;
  // Node 2 admits DORINFO2.DEF and DORINFO1.DEF, and neither exists. The empty first directory
  // does not end the search; the second is looked at too.
  EXPECT_EQ(find_drop_file({first.path, second.path}, 2, info, path), DropSearch::not_found)
      << "another node's DORINFO is not ours";
  ASSERT_EQ(find_drop_file({first.path, second.path}, 3, info, path), DropSearch::found);
  EXPECT_EQ(info.node, 3);
  // With the node unknown, a DORINFO file of any number will do.
  ASSERT_EQ(find_drop_file({first.path, second.path}, 0, info, path), DropSearch::found);
}

TEST(DropFileSearch, MalformedIsNotMissing) {
  TestTempDir dir;
  dir.write("CHAIN.TXT", chain_short);
  DropInfo info;
  std::string path;
  EXPECT_EQ(find_drop_file({dir.path}, 0, info, path), DropSearch::malformed);
  // A directory that does not exist counts as one without drop files, not as an error.
  EXPECT_EQ(find_drop_file({dir / "missing"}, 0, info, path), DropSearch::not_found);
}

}  // namespace
