// Reading and writing, DOS text mode both ways, and line reading.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_file.h"
#include "platform/testing/temp_dir.h"

namespace {

// Reads the whole file in pieces of `piece` bytes, so that every CR of the
// input falls at the end of some piece for piece 1.
std::string read_all(const std::string& path, const char* mode, std::size_t piece) {
  DosFile file;
  // The marker matches no expected text, so a failed open shows up as a failed comparison in the
  // caller.
  if (dos_open(path, mode, file) != DosStatus::ok) return "<open failed>";
  std::string out;
  std::vector<char> buffer(piece);
  // A count below `piece` ends the loop. When the text is an exact multiple of `piece`, one more
  // read returns 0 and ends it.
  for (;;) {
    std::size_t got = dos_read(file, buffer.data(), piece);
    out.append(buffer.data(), got);
    if (got < piece) break;
  }
  dos_close(file);
  return out;
}

TEST(DosTextMode, ReadTurnsCrLfIntoLf) {
  TestTempDir dir;
  // With piece 8192 the first block read takes 4096 bytes, the 4095 x and the CR, so the LF has to
  // be found by the look at the next byte in the file.
  std::string long_line(4095, 'x');  // puts the CR of its CR LF at a block's end
  struct Case {
    std::string on_disk, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\nb", "a\nb"},
      {"a\rb", "a\rb"},  // a lone CR stays
      {"a\r", "a\r"},
      {"a\r\r\n", "a\r\n"},
      {"\r\n\r\n", "\n\n"},
      {"ab\x1A"
       "cd\r\n",
       "ab"},  // Ctrl-Z ends the text
      {"\x1A", ""},
      {long_line + "\r\ny", long_line + "\ny"},
  };
  for (const Case& c : cases) {
    dir.write("T.TXT", c.on_disk);
    // Piece 1 sends every CR through that look ahead, 2 and 3 mix it with pairs found inside a
    // block, and 8192 exceeds the block size, so one call may read several blocks.
    for (std::size_t piece : {1, 2, 3, 8192}) {
      EXPECT_EQ(read_all(dir / "T.TXT", "r", piece), c.text)
          << "on disk \"" << c.on_disk.substr(0, 12) << "\", piece " << piece;
    }
    EXPECT_EQ(read_all(dir / "T.TXT", "rb", 8192), c.on_disk);
  }
}

TEST(DosTextMode, PositionCountsTheBytesOnDisk) {
  TestTempDir dir;
  dir.write("T.TXT",
            "a\r\nb\x1A"
            "c");
  DosFile file;
  ASSERT_EQ(dos_open(dir / "T.TXT", "r", file), DosStatus::ok);
  char got[4];
  // The two bytes read are "a" and CR; the LF behind them is then consumed too, so two bytes
  // handed out move the position by three.
  EXPECT_EQ(dos_read(file, got, 2), 2u);
  EXPECT_EQ(std::string(got, 2), "a\n");
  EXPECT_EQ(dos_tell(file), 3);
  // This reads "b", Ctrl-Z and "c" up to offset 6, then steps back two bytes to 4.
  EXPECT_EQ(dos_read(file, got, 4), 1u);
  EXPECT_TRUE(file.eof);
  EXPECT_EQ(dos_tell(file), 4);  // left at the Ctrl-Z
  // The Ctrl-Z was not consumed, so it ends every later read as well and "c" is never reached.
  EXPECT_EQ(dos_read(file, got, 4), 0u);
  dos_close(file);
}

TEST(DosTextMode, WriteTurnsLfIntoCrLf) {
  TestTempDir dir;
  // Pieces hold 2048 caller bytes, so 5000 go out as 2048, 2048 and 904; a full piece of LFs
  // doubles to exactly the 4096-byte buffer.
  std::string many_lines(5000, '\n');  // more than one translation piece
  struct Case {
    std::string text, on_disk;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"\n", "\r\n"},
      {"no line end", "no line end"},
      {"x\ry", "x\ry"},
      {many_lines,
       [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "\r\n";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    DosFile file;
    ASSERT_EQ(dos_open(dir / "OUT.TXT", "w", file), DosStatus::ok);
    // The count is in the caller's bytes: 5000 for `many_lines`, though 10000 reach the disk.
    EXPECT_EQ(dos_write(file, c.text.data(), c.text.size()), c.text.size());
    dos_close(file);
    EXPECT_EQ(dir.read("OUT.TXT"), c.on_disk) << c.text.substr(0, 12);
    EXPECT_EQ(read_all(dir / "OUT.TXT", "r", 100), c.text);

    // The file still holds the translated text, often longer, so this also needs "wb" to cut it
    // first.
    ASSERT_EQ(dos_open(dir / "OUT.TXT", "wb", file), DosStatus::ok);
    EXPECT_EQ(dos_write(file, c.text.data(), c.text.size()), c.text.size());
    dos_close(file);
    EXPECT_EQ(dir.read("OUT.TXT"), c.text);
  }
}

std::vector<std::string> read_lines(const std::string& path, const char* mode) {
  DosFile file;
  std::vector<std::string> lines;
  if (dos_open(path, mode, file) != DosStatus::ok) return {"<open failed>"};
  std::string line;
  while (dos_read_line(file, line)) lines.push_back(line);
  dos_close(file);
  return lines;
}

TEST(DosReadLine, BothModes) {
  TestTempDir dir;
  using Lines = std::vector<std::string>;
  // The 255 y and the CR fill the 256-byte block and the LF comes with the next read, so the CR
  // must be removed from the collected line, not from the block.
  std::string long_line(255, 'y');  // its CR LF straddles a read block
  struct Case {
    std::string on_disk;
    // Text before a Ctrl-Z counts as a last line, but a Ctrl-Z right after a line end adds no
    // empty one. Binary mode keeps CR and Ctrl-Z as data.
    Lines text, binary;
  } cases[] = {
      {"one\r\ntwo\nthree", {"one", "two", "three"}, {"one\r", "two", "three"}},
      {"\r\n\r\n", {"", ""}, {"\r", "\r"}},
      {"a\r\nb\x1A"
       "c\r\n",
       {"a", "b"},
       {"a\r",
        "b\x1A"
        "c\r"}},
      {"a\r\n\x1A", {"a"}, {"a\r", "\x1A"}},
      {"", {}, {}},
      {long_line + "\r\nz", {long_line, "z"}, {long_line + "\r", "z"}},
      {"lone\rcr\n", {"lone\rcr"}, {"lone\rcr"}},
  };
  for (const Case& c : cases) {
    dir.write("L.TXT", c.on_disk);
    EXPECT_EQ(read_lines(dir / "L.TXT", "r"), c.text) << c.on_disk.substr(0, 12);
    EXPECT_EQ(read_lines(dir / "L.TXT", "rb"), c.binary) << c.on_disk.substr(0, 12);
  }
}

TEST(DosReadLine, LeavesThePositionAfterTheLine) {
  TestTempDir dir;
  dir.write("L.TXT", "first\r\nrest");
  DosFile file;
  ASSERT_EQ(dos_open(dir / "L.TXT", "r", file), DosStatus::ok);
  std::string line;
  ASSERT_TRUE(dos_read_line(file, line));
  // All 11 bytes were read in one block; the 4 after the LF are given back, leaving 7.
  EXPECT_EQ(dos_tell(file), 7);
  char got[8];
  EXPECT_EQ(dos_read(file, got, sizeof got), 4u);
  EXPECT_EQ(std::string(got, 4), "rest");
  dos_close(file);
}

}  // namespace
