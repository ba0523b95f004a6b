/*
 * Reads or copies a file with bare system calls, passing the data through one 1 MiB buffer that
 * both functions share, so two threads must not run them at the same time.
 */
#include "bench/block_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr std::size_t BlockSize = 1 << 20;

std::vector<char>& block() {
  static std::vector<char> buffer(BlockSize);
  return buffer;
}

}  // namespace

std::int64_t read_in_blocks(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::int64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, block().data(), BlockSize);
    if (got < 0) {
      total = -1;
      break;
    }
    if (got == 0) break;
    total += got;
  }
  ::close(fd);
  return total;
}

bool copy_in_blocks(const std::string& from, const std::string& to, bool flush) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, block().data(), BlockSize);
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (::write(out, block().data(), static_cast<std::size_t>(got)) != got) {
      ok = false;
      break;
    }
  }
  // The flush needs the descriptor still open and is skipped once a read or write has failed. A
  // failed close below also makes the copy fail, since some write errors are reported only there.
  if (ok && flush) ok = ::fsync(out) == 0;
  ::close(in);
  if (::close(out) != 0) ok = false;
  return ok;
}
