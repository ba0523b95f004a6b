// Share-locked opens, open modes, rename and delete.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos_file_seam.h"
#include "platform/testing/temp_dir.h"

namespace {

// A child process that opens a file in a mode and holds it until told to
// let go, as another node or the editor would.
class Holder {
 public:
  Holder(const std::string& name, const char* mode) {
    if (pipe(to_child_) != 0 || pipe(from_child_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      DosFile file;
      char status = dos_open(name, mode, file) == DosStatus::ok ? 'y' : 'n';
      (void)!write(from_child_[1], &status, 1);
      char go;
      (void)!read(to_child_[0], &go, 1);
      dos_close(file);
      _exit(0);
    }
    char status = 'n';
    (void)!read(from_child_[0], &status, 1);
    holding_ = status == 'y';
  }
  ~Holder() { release(); }

  bool holding() const { return holding_; }

  // Tells the child to close and waits until it has.
  void release() {
    if (pid_ <= 0) return;
    char go = 'g';
    (void)!write(to_child_[1], &go, 1);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    for (int fd : {to_child_[0], to_child_[1], from_child_[0], from_child_[1]}) close(fd);
  }

 private:
  int to_child_[2] = {-1, -1};
  int from_child_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool holding_ = false;
};

DosStatus try_open(const std::string& name, const char* mode, bool lock = true) {
  DosFile file;
  DosStatus status = dos_open(name, mode, file, lock);
  dos_close(file);
  return status;
}

TEST(DosOpenLock, AnotherProcessHoldingTheFileRefusesTheOpen) {
  TestTempDir dir;
  dir.write("TALLYBOX.QST", "record");
  const std::string name = dir / "tallybox.qst";
  {
    Holder writer(name, "r+b");
    ASSERT_TRUE(writer.holding());
    for (const char* mode : {"r+b", "rb", "r", "a+b", "wb"}) {
      EXPECT_EQ(try_open(name, mode), DosStatus::access_denied) << mode;
    }
    EXPECT_EQ(try_open(dir / "missing.qst", "r+b"), DosStatus::not_found);
    // The utilities open without the share lock.
    EXPECT_EQ(try_open(name, "rb", false), DosStatus::ok);
    writer.release();
    EXPECT_EQ(try_open(name, "r+b"), DosStatus::ok);
  }
  EXPECT_EQ(dir.read("TALLYBOX.QST"), "record");  // the refused "wb" cut nothing
  {
    Holder reader(name, "rb");
    ASSERT_TRUE(reader.holding());
    EXPECT_EQ(try_open(name, "rb"), DosStatus::ok);
    EXPECT_EQ(try_open(name, "r+b"), DosStatus::access_denied);
  }
}

TEST(DosOpenLock, TwoOpensInOneProcessExcludeEachOther) {
  TestTempDir dir;
  dir.write("TALLYBOX.USR", "voters");
  const std::string name = dir / "TALLYBOX.USR";
  DosFile first;
  ASSERT_EQ(dos_open(name, "r+b", first), DosStatus::ok);
  EXPECT_EQ(try_open(name, "r+b"), DosStatus::access_denied);
  EXPECT_EQ(try_open(name, "rb"), DosStatus::access_denied);
  EXPECT_EQ(try_open(name, "wb"), DosStatus::access_denied);
  EXPECT_EQ(dir.read("TALLYBOX.USR"), "voters");
  EXPECT_EQ(dos_close(first), DosStatus::ok);
  EXPECT_EQ(dos_close(first), DosStatus::ok);  // harmless twice

  DosFile reader1, reader2;
  ASSERT_EQ(dos_open(name, "rb", reader1), DosStatus::ok);
  EXPECT_EQ(dos_open(name, "rb", reader2), DosStatus::ok);
  EXPECT_EQ(try_open(name, "a+b"), DosStatus::access_denied);
  dos_close(reader1);
  EXPECT_EQ(try_open(name, "a+b"), DosStatus::access_denied);
  dos_close(reader2);
  EXPECT_EQ(try_open(name, "a+b"), DosStatus::ok);
}

// The seam stands in for a program that swaps the file while we open it, as
// the programs replace a file: a new one written beside it and renamed over
// it.
int swaps_left = 0;
void swap_file(const std::string& path) {
  if (swaps_left == 0) return;
  --swaps_left;
  std::FILE* fresh = std::fopen((path + ".NEW").c_str(), "wb");
  std::fputs("new", fresh);
  std::fclose(fresh);
  std::filesystem::rename(path + ".NEW", path);
}

TEST(DosOpenLock, FileReplacedBeforeTheLockIsOpenedAgain) {
  TestTempDir dir;
  dir.write("TALLYBOX.QST", "old");
  DosOpenSeam previous = dos_set_open_seam(swap_file);

  swaps_left = 1;
  DosFile file;
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", file), DosStatus::ok);
  char got[8] = {};
  EXPECT_EQ(dos_read(file, got, sizeof got), 3u);
  EXPECT_STREQ(got, "new");
  // The lock is on the file the name stands for, not on the one moved away.
  EXPECT_EQ(try_open(dir / "TALLYBOX.QST", "rb"), DosStatus::access_denied);
  dos_close(file);

  // A name that never holds still is treated as held.
  swaps_left = 1000;
  EXPECT_EQ(try_open(dir / "TALLYBOX.QST", "r+b"), DosStatus::access_denied);
  swaps_left = 0;
  dos_set_open_seam(previous);
}

// A file opened before another file's hold and locked inside it: locked
// when its name still names it; when held, left open without the lock; when
// replaced or removed meanwhile, closed, for the caller to open the name again.
TEST(DosOpenLock, AFileOpenedWithoutItsLockIsLockedLaterOnlyWhileItsNameNamesIt) {
  struct Case {
    const char* what;
    bool held, replaced, removed;
    DosStatus status;
  };
  const Case cases[] = {
      {"free", false, false, false, DosStatus::ok},
      {"held by another open", true, false, false, DosStatus::access_denied},
      {"replaced by a rename", false, true, false, DosStatus::not_found},
      {"removed", false, false, true, DosStatus::not_found},
  };
  for (const Case& c : cases) {
    TestTempDir dir;
    dir.write("TALLYBOX.USR", "old");
    DosFile file;
    ASSERT_EQ(dos_open(dir / "TALLYBOX.USR", "r+b", file, false), DosStatus::ok) << c.what;
    DosFile holder;
    if (c.held) ASSERT_EQ(dos_open(dir / "TALLYBOX.USR", "r+b", holder), DosStatus::ok);
    if (c.replaced) {
      dir.write("TALLYBOX.NEW", "new");
      std::filesystem::rename(dir / "TALLYBOX.NEW", dir / "TALLYBOX.USR");
    }
    if (c.removed) std::filesystem::remove(dir / "TALLYBOX.USR");
    EXPECT_EQ(dos_lock_opened(file, dir / "TALLYBOX.USR"), c.status) << c.what;
    EXPECT_EQ(file.fd >= 0, c.status != DosStatus::not_found) << c.what;
    if (c.status == DosStatus::ok) {
      EXPECT_EQ(try_open(dir / "TALLYBOX.USR", "rb"), DosStatus::access_denied) << c.what;
    }
    dos_close(file);
    dos_close(holder);
  }
}

// A sysop may keep the booth file elsewhere and leave a symbolic link in the
// data directory. The lock is then on the file linked to; and when the link
// itself is replaced, the file linked to keeps its name, so only looking the
// name up again shows that the name now stands for another file.
TEST(DosOpenLock, ThroughASymbolicLinkTheLinkedFileIsLockedAndAReplacedLinkOpenedAgain) {
  TestTempDir dir;
  std::filesystem::create_directory(dir / "real");
  dir.write("real/BOOTHS.DAT", "old");
  std::filesystem::create_symlink("real/BOOTHS.DAT", dir / "TALLYBOX.QST");
  {
    DosFile file;
    ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", file), DosStatus::ok);
    EXPECT_EQ(try_open(dir / "real/BOOTHS.DAT", "rb"), DosStatus::access_denied);
    EXPECT_EQ(dos_write_at(file, 0, "OLD", 3), 3u);
    dos_close(file);
    EXPECT_EQ(dir.read("real/BOOTHS.DAT"), "OLD");
  }
  // The link replaced by a new file between the open and the lock: what is
  // written lands in the new file, the one linked to is left alone.
  const DosOpenSeam previous = dos_set_open_seam(swap_file);
  swaps_left = 1;
  DosFile file;
  ASSERT_EQ(dos_open(dir / "TALLYBOX.QST", "r+b", file), DosStatus::ok);
  dos_set_open_seam(previous);
  EXPECT_EQ(dos_write_at(file, 0, "NEW", 3), 3u);
  dos_close(file);
  EXPECT_EQ(dir.read("TALLYBOX.QST"), "NEW");
  EXPECT_EQ(dir.read("real/BOOTHS.DAT"), "OLD");
}

TEST(DosOpenModes, CreateTruncateAppendAndRefuse) {
  TestTempDir dir;
  DosFile file;
  EXPECT_EQ(dos_open(dir / "NEW.DAT", "rb", file), DosStatus::not_found);
  EXPECT_EQ(dos_open(dir / "NEW.DAT", "r+b", file), DosStatus::not_found);
  EXPECT_EQ(dos_open(dir / "NODIR\\NEW.DAT", "wb", file), DosStatus::not_found);
  EXPECT_EQ(dos_open(dir.path, "rb", file), DosStatus::io_error);
  EXPECT_EQ(dos_open(dir / "NEW.DAT", "x", file), DosStatus::io_error);
  EXPECT_EQ(file.fd, -1);

  dir.write("Old.Dat", "0123456789");
  ASSERT_EQ(dos_open(dir / "OLD.DAT", "wb", file), DosStatus::ok);
  EXPECT_EQ(dos_file_length(file), 0);
  EXPECT_EQ(dos_write(file, "ab", 2), 2u);
  dos_close(file);
  EXPECT_EQ(dir.read("Old.Dat"), "ab");

  // "a+b": reads anywhere, every write lands at the end.
  ASSERT_EQ(dos_open(dir / "old.dat", "a+b", file), DosStatus::ok);
  ASSERT_TRUE(dos_seek(file, 0, SEEK_SET));
  char first;
  EXPECT_EQ(dos_read(file, &first, 1), 1u);
  EXPECT_EQ(first, 'a');
  EXPECT_EQ(dos_write(file, "cd", 2), 2u);
  dos_close(file);
  EXPECT_EQ(dir.read("Old.Dat"), "abcd");

  ASSERT_EQ(dos_open(dir / "APPEND.NEW", "a+b", file), DosStatus::ok);
  dos_close(file);
  EXPECT_TRUE(dos_file_exists(dir / "append.new"));

  // "r+b": overwrite in place, cut, extend.
  ASSERT_EQ(dos_open(dir / "OLD.DAT", "r+b", file), DosStatus::ok);
  ASSERT_TRUE(dos_seek(file, 1, SEEK_SET));
  EXPECT_EQ(dos_write(file, "X", 1), 1u);
  EXPECT_EQ(dos_tell(file), 2);
  EXPECT_TRUE(dos_truncate(file, 3));
  EXPECT_TRUE(dos_flush(file));
  EXPECT_EQ(dos_file_length(file), 3);
  dos_close(file);
  EXPECT_EQ(dir.read("Old.Dat"), "aXc");

  // A read-only open does not write.
  ASSERT_EQ(dos_open(dir / "OLD.DAT", "rb", file), DosStatus::ok);
  EXPECT_EQ(dos_write(file, "Z", 1), 0u);
  dos_close(file);
}

TEST(DosWrite, FailedWriteReportsNothingWritten) {
  DosFile file;
  // /dev/full refuses every write with "no space left".
  ASSERT_EQ(dos_open("/dev/full", "r+b", file, false), DosStatus::ok);
  EXPECT_EQ(dos_write(file, "abc", 3), 0u);
  EXPECT_TRUE(file.error);
  dos_close(file);
  ASSERT_EQ(dos_open("/dev/full", "r+", file, false), DosStatus::ok);
  EXPECT_EQ(dos_write(file, "a\nb", 3), 0u);
  dos_close(file);
}

TEST(DosRenameRemove, DosRules) {
  TestTempDir dir;
  dir.write("TALLYBOX.QST", "q");
  dir.write("OTHER.QST", "o");
  EXPECT_EQ(dos_rename(dir / "tallybox.qst", dir / "Other.qst"), DosStatus::access_denied);
  EXPECT_EQ(dos_rename(dir / "missing.qst", dir / "X.QST"), DosStatus::not_found);
  EXPECT_EQ(dos_rename(dir / "tallybox.qst", dir / "TALLYBOX.TMP"), DosStatus::ok);
  EXPECT_EQ(dir.read("TALLYBOX.TMP"), "q");
  EXPECT_FALSE(dos_file_exists(dir / "TALLYBOX.QST"));
  // A change of case only gives the file the new spelling.
  EXPECT_EQ(dos_rename(dir / "TALLYBOX.TMP", dir / "tallybox.tmp"), DosStatus::ok);
  EXPECT_EQ(dir.read("tallybox.tmp"), "q");
  EXPECT_FALSE(std::filesystem::exists(dir / "TALLYBOX.TMP"));

  EXPECT_EQ(dos_remove(dir / "TALLYBOX.TMP"), DosStatus::ok);
  EXPECT_FALSE(dos_file_exists(dir / "tallybox.tmp"));
  EXPECT_EQ(dos_remove(dir / "TALLYBOX.TMP"), DosStatus::not_found);
  EXPECT_EQ(dos_remove(dir / "NODIR\\X"), DosStatus::not_found);
  EXPECT_NE(dos_remove(dir.path), DosStatus::ok);

  EXPECT_TRUE(dos_file_exists(dir / "other.QST"));
  EXPECT_FALSE(dos_file_exists(dir.path));
}

TEST(DosPositionedIo, ReadsAndWritesAtAnOffsetWithoutMovingThePosition) {
  TestTempDir dir;
  dir.write("REC.DAT", "0123456789");
  DosFile file;
  ASSERT_EQ(dos_open(dir / "rec.dat", "r+b", file), DosStatus::ok);
  char two[2];
  EXPECT_EQ(dos_read_at(file, 4, two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "45");
  EXPECT_EQ(dos_write_at(file, 8, "XYZ", 3), 3u);
  EXPECT_EQ(dos_tell(file), 0);
  char tail[8];
  EXPECT_EQ(dos_read_at(file, 9, tail, sizeof tail), 2u);  // short at the end
  dos_close(file);
  EXPECT_EQ(dir.read("REC.DAT"), "01234567XYZ");

  // Appending and text-mode files have no positioned writes.
  ASSERT_EQ(dos_open(dir / "REC.DAT", "a+b", file), DosStatus::ok);
  EXPECT_EQ(dos_write_at(file, 0, "!", 1), 0u);
  dos_close(file);
  EXPECT_EQ(dos_sync_directory(dir / "REC.DAT"), DosStatus::ok);
  EXPECT_EQ(dos_sync_directory(dir / "NODIR\\REC.DAT"), DosStatus::not_found);
}

}  // namespace
