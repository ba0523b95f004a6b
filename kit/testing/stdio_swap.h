// Standard input, output and error replaced for a while, as a BBS would set
// them for a door, and put back on destruction (before a test checks
// anything, so that its messages reach the real output).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

struct StdioSwap {
  int saved[3] = {dup(0), dup(1), dup(2)};
  bool restored = false;

  // -1 closes the descriptor.
  void put(int target, int fd) {
    if (fd < 0) {
      close(target);
    } else {
      dup2(fd, target);
    }
  }
  void restore() {
    if (restored) return;
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    restored = true;
  }
  ~StdioSwap() { restore(); }
};

// What has arrived on `fd` within `wait_ms` of quiet.
inline std::string drain(int fd, int wait_ms = 200) {
  std::string got;
  char buffer[512];
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}
