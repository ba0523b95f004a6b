#include "net/net_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/dos_file.h"
#include "platform/dos_reason.h"

namespace {

std::string log_path;
bool failure_told = false;

// Opened for each line, so that a log moved away by the sysop's rotation is
// started again; never through a link, created 0660 less the umask.
void append(const std::string& text) {
  DosFile log;
  DosStatus status = dos_open_log(log_path, log);
  int error = errno;
  if (status == DosStatus::ok) {
    if (dos_write(log, text.data(), text.size()) != text.size()) {
      status = DosStatus::io_error;
      error = errno;
    }
    dos_close(log);
  }
  if (status == DosStatus::ok || failure_told) return;
  failure_told = true;
  std::fprintf(stderr, "tallynet: %s\n",
               dos_failure_text("write the log", log_path, status, error).c_str());
}

}  // namespace

void set_net_log_file(const std::string& path) {
  log_path = path;
}

void net_log(const std::string& line) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::fprintf(stderr, "tallynet: %s\n", line.c_str());
  if (log_path.empty()) return;
  append(std::string(stamp) + " " + line + "\n");
}
