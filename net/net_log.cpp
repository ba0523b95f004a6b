#include "net/net_log.h"

#include <cstdio>
#include <ctime>

namespace {

std::string log_path;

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
  if (std::FILE* f = std::fopen(log_path.c_str(), "a")) {
    std::fprintf(f, "%s %s\n", stamp, line.c_str());
    std::fclose(f);
  }
}
