// Reading and writing open files, with DOS text-mode translation.
//
// Text mode keeps the file position exact: a read consumes only the bytes it
// hands back (a CR at the end of a block looks at the next byte without
// taking it, a Ctrl-Z is left where it is), so dos_tell and dos_seek mean the
// same in both modes.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_file.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = 0x1A;
constexpr std::size_t BlockSize = 4096;

// read() that rides out signals. Returns the count, 0 at end, -1 on error.
ssize_t read_some(int fd, void* buffer, std::size_t size) {
  ssize_t got;
  do {
    got = read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

// Writes all of `size` bytes unless the system fails; returns the count that
// reached the file.
std::size_t write_all(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t put = write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool next_byte_is_lf(int fd) {
  off_t here = lseek(fd, 0, SEEK_CUR);
  char next;
  ssize_t got;
  do {
    got = pread(fd, &next, 1, here);
  } while (got < 0 && errno == EINTR);
  if (got != 1 || next != LF) return false;
  lseek(fd, 1, SEEK_CUR);
  return true;
}

// Sets the position back by `unused` bytes that were read but not handed on.
void give_back(int fd, std::size_t unused) {
  if (unused > 0) lseek(fd, -static_cast<off_t>(unused), SEEK_CUR);
}

std::size_t read_text(DosFile& file, char* out, std::size_t size) {
  std::size_t produced = 0;
  char block[BlockSize];
  while (produced < size) {
    // Every byte read yields at most one byte out, so a block never
    // overfills the caller's buffer.
    std::size_t want = size - produced < BlockSize ? size - produced : BlockSize;
    ssize_t got = read_some(file.fd, block, want);
    if (got < 0) file.error = true;
    if (got <= 0) break;
    std::size_t count = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < count; ++i) {
      char c = block[i];
      if (c == CtrlZ) {
        give_back(file.fd, count - i);
        file.eof = true;
        return produced;
      }
      if (c == CR) {
        if (i + 1 < count) {
          if (block[i + 1] == LF) {
            c = LF;
            ++i;
          }
        } else if (next_byte_is_lf(file.fd)) {
          c = LF;
        }
      }
      out[produced++] = c;
    }
  }
  if (produced < size) file.eof = true;
  return produced;
}

}  // namespace

std::size_t dos_read(DosFile& file, void* buffer, std::size_t size) {
  if (file.fd < 0 || size == 0) return 0;
  char* out = static_cast<char*>(buffer);
  if (file.text) return read_text(file, out, size);
  std::size_t produced = 0;
  while (produced < size) {
    ssize_t got = read_some(file.fd, out + produced, size - produced);
    if (got < 0) file.error = true;
    if (got <= 0) break;
    produced += static_cast<std::size_t>(got);
  }
  if (produced < size) file.eof = true;
  return produced;
}

std::size_t dos_write(DosFile& file, const void* buffer, std::size_t size) {
  if (file.fd < 0 || !file.writable) return 0;
  const char* data = static_cast<const char*>(buffer);
  if (!file.text) {
    std::size_t put = write_all(file.fd, data, size);
    if (put < size) file.error = true;
    return put;
  }
  // Translate a piece at a time; a piece of n caller bytes is at most 2n.
  constexpr std::size_t Piece = BlockSize / 2;
  char translated[BlockSize];
  std::size_t done = 0;
  while (done < size) {
    std::size_t take = size - done < Piece ? size - done : Piece;
    std::size_t length = 0;
    for (std::size_t i = 0; i < take; ++i) {
      if (data[done + i] == LF) translated[length++] = CR;
      translated[length++] = data[done + i];
    }
    std::size_t put = write_all(file.fd, translated, length);
    if (put == length) {
      done += take;
      continue;
    }
    // Count the caller's bytes that reached the file whole.
    std::size_t reached = 0;
    for (std::size_t i = 0; i < take; ++i) {
      reached += data[done + i] == LF ? 2 : 1;
      if (reached > put) break;
      ++done;
    }
    file.error = true;
    break;
  }
  return done;
}

bool dos_read_line(DosFile& file, std::string& line) {
  line.clear();
  if (file.fd < 0) return false;
  char block[256];
  bool any = false;
  for (;;) {
    ssize_t got = read_some(file.fd, block, sizeof block);
    if (got < 0) file.error = true;
    if (got <= 0) {
      file.eof = true;
      break;
    }
    any = true;
    std::size_t count = static_cast<std::size_t>(got);
    const void* lf = std::memchr(block, LF, count);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - block) : count;
    if (file.text) {
      const void* z = std::memchr(block, CtrlZ, end);
      if (z != nullptr) {
        std::size_t at = static_cast<std::size_t>(static_cast<const char*>(z) - block);
        line.append(block, at);
        give_back(file.fd, count - at);
        file.eof = true;
        if (line.empty()) return false;
        break;
      }
    }
    line.append(block, end);
    if (lf != nullptr) {
      give_back(file.fd, count - end - 1);
      if (file.text && !line.empty() && line.back() == CR) line.pop_back();
      return true;
    }
  }
  return any;
}
