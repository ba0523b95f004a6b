// A record kept open from use to use is written only while its name still
// names it: whatever another program or the sysop did at the name since,
// the old file is never written again, and what is now there is judged as
// a first open would judge it.
#include "platform/fixed_record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/testing/temp_dir.h"

namespace {

constexpr std::size_t Size = 16;

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

enum class After { nothing, moved_away, replaced, emptied_in_place, second_name, link, wrong_size };

struct Case {
  const char* what;
  After after;
  bool writable;         // a descriptor is had for the name
  bool same_file;        // and it is the file first kept
  FixedRecordLook look;  // what a look through the kept record says first
};

const Case cases[] = {
    {"nothing changed", After::nothing, true, true, FixedRecordLook::read},
    {"moved away, nothing in its place", After::moved_away, true, false, FixedRecordLook::missing},
    {"moved away, another record in its place", After::replaced, true, false,
     FixedRecordLook::read},
    {"cut to nothing in place", After::emptied_in_place, true, true, FixedRecordLook::empty},
    {"given a second name", After::second_name, false, false, FixedRecordLook::other},
    {"moved away, a link in its place", After::link, false, false, FixedRecordLook::other},
    {"moved away, a file of another size in its place", After::wrong_size, false, false,
     FixedRecordLook::other},
};

TEST(KeptFixedRecord, IsWrittenOnlyWhileItsNameStillNamesIt) {
  for (const Case& c : cases) {
    TestTempDir dir;
    const std::string name = dir / "REC.VTJ";
    const std::string aside = dir / "REC.K01";
    KeptFixedRecord kept;
    const int first = fixed_record_keep(kept, name, Size);
    ASSERT_GE(first, 0) << c.what;
    ASSERT_TRUE(fixed_record_write(first, 0, "AAAAAAAAAAAAAAAA", Size)) << c.what;
    const std::uint64_t first_inode = kept.inode;
    switch (c.after) {
      case After::nothing:
        break;
      case After::moved_away:
        ASSERT_EQ(::rename(name.c_str(), aside.c_str()), 0);
        break;
      case After::replaced:
        ASSERT_EQ(::rename(name.c_str(), aside.c_str()), 0);
        put(name, "BBBBBBBBBBBBBBBB");
        break;
      case After::emptied_in_place:
        ASSERT_EQ(::truncate(name.c_str(), 0), 0);
        break;
      case After::second_name:
        ASSERT_EQ(::link(name.c_str(), aside.c_str()), 0);
        break;
      case After::link:
        ASSERT_EQ(::rename(name.c_str(), aside.c_str()), 0);
        ASSERT_EQ(::symlink(aside.c_str(), name.c_str()), 0);
        break;
      case After::wrong_size:
        ASSERT_EQ(::rename(name.c_str(), aside.c_str()), 0);
        put(name, "not a record");
        break;
    }
    const std::string aside_before = contents(aside);
    char header[4];
    EXPECT_EQ(fixed_record_look_kept(kept, name, Size, header, sizeof header), c.look) << c.what;
    const int fd = fixed_record_keep(kept, name, Size);
    EXPECT_EQ(fd >= 0, c.writable) << c.what;
    if (fd >= 0) {
      ASSERT_TRUE(fixed_record_write(fd, 0, "CCCCCCCCCCCCCCCC", Size)) << c.what;
      EXPECT_EQ(contents(name), "CCCCCCCCCCCCCCCC") << c.what;
      struct stat now {};
      ASSERT_EQ(::fstat(fd, &now), 0);
      EXPECT_EQ(now.st_ino == first_inode, c.same_file) << c.what;
    }
    // The file that left the name is never written through the kept record.
    if (c.after != After::nothing && c.after != After::emptied_in_place) {
      EXPECT_EQ(contents(aside), aside_before) << c.what;
    }
    fixed_record_let_go(kept);
  }
}

}  // namespace
