// tallynet: network polls over the sysop's FidoNet-style mailer.
//   tallynet export|import|status|keygen [-D<data directory>]
// Without -D the data directory is $TALLY, else the current directory.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "common/program_help.h"
#include "net/net_commands.h"
#include "net/net_config.h"
#include "net/net_log.h"

int main(int argc, char** argv) {
  // Help and version are answered first, so they need no configuration.
  if (auto code =
          answer_help_or_version("tallynet", std::vector<std::string>(argv + 1, argv + argc))) {
    return *code;
  }
  std::string command;
  std::string data_dir;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-D", 2) == 0 || std::strncmp(argv[i], "-d", 2) == 0) {
      // The directory is joined to the option, and the last one given wins. A bare "-D" leaves it
      // empty, which falls back to $TALLY.
      data_dir = argv[i] + 2;
    } else if (command.empty()) {
      command = argv[i];
    } else {
      // A second word empties the command, so "export import" ends in the usage text below.
      command.clear();
      break;
    }
  }
  if (command != "export" && command != "import" && command != "status" && command != "keygen") {
    std::fprintf(stderr, "usage: tallynet export|import|status|keygen [-D<data directory>]\n");
    return net_exit_usage;
  }
  if (data_dir.empty()) {
    const char* env = std::getenv("TALLY");
    data_dir = env && *env ? env : ".";
  }
  NetConfig config;
  std::string error;
  // Errors up to here go to stderr, because the log file's name comes from this configuration.
  if (!read_net_config(data_dir, config, error)) {
    std::fprintf(stderr, "tallynet: %s\n", error.c_str());
    return net_exit_config;
  }
  set_net_log_file(config.log_file);
  const std::time_t now = std::time(nullptr);
  if (command == "export") return run_export(config, data_dir, now);
  if (command == "import") {
    // Of the four commands, import alone is stopped here without an inbound directory.
    if (config.inbound.empty()) {
      std::fprintf(stderr, "tallynet: no Inbound line in the configuration\n");
      return net_exit_config;
    }
    return run_import(config, data_dir, now);
  }
  if (command == "status") return run_status(config, data_dir);
  // Only keygen is left, as other words were refused above.
  return run_keygen(config);
}
