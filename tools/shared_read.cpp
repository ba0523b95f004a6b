/*
 * Opens a file that a writer may be holding, retrying with growing pauses, and reads an open file
 * into memory in blocks.
 */
#include "tools/shared_read.h"

#include <chrono>
#include <thread>

DosStatus open_shared_read(const std::string& dos_name, DosFile& file, int wait_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(wait_seconds);
  std::chrono::microseconds pause{200};
  for (;;) {
    DosStatus status = dos_open(dos_name, "rb", file);
    // Tested after the attempt, so a wait of 0 still tries once.
    if (status != DosStatus::access_denied || Clock::now() >= give_up) return status;
    std::this_thread::sleep_for(pause);
    // Doubles from 200 us; 51.2 ms is still below the limit, so the pause settles at 102.4 ms.
    if (pause < std::chrono::milliseconds(100)) pause *= 2;
  }
}

bool read_whole_file(DosFile& file, std::string& bytes) {
  bytes.clear();
  const std::int64_t length = dos_file_length(file);
  if (length > 0) bytes.reserve(static_cast<std::size_t>(length));
  char buffer[64 * 1024];
  std::int64_t offset = 0;
  for (;;) {
    std::size_t got = dos_read_at(file, offset, buffer, sizeof buffer);
    bytes.append(buffer, got);
    offset += static_cast<std::int64_t>(got);
    // A file of exactly 64 KiB needs a second read, which gets 0 bytes and ends the loop.
    if (got < sizeof buffer) return !file.error;
  }
}
