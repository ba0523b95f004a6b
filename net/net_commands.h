// tallynet's commands, each over every networked base of the configuration,
// and the exit codes they end with.
#pragma once

#include <ctime>
#include <string>

#include "net/net_config.h"

enum NetExit {
  net_exit_done = 0,
  net_exit_usage = 1,
  net_exit_config = 2,      // configuration or key file missing or wrong
  net_exit_held = 3,        // a booth file held by another program past the wait
  net_exit_io = 4,          // a file could not be read or written; side file damaged
  net_exit_refused = 5,     // done, but something was refused or postponed (see the log)
  net_exit_key_exists = 6,  // keygen: there is a key file already
};

/// Worse of two results: the higher code, but any failure above "refused".
NetExit worse_exit(NetExit a, NetExit b);

/// Signs this system's changed entries and sends every link the whole state.
NetExit run_export(const NetConfig& config, const std::string& data_dir, std::time_t now);

/// Merges the exchange files of the inbound directory and brings the booth
/// files up to date: new questions appended, closed ones marked deleted.
NetExit run_import(const NetConfig& config, const std::string& data_dir, std::time_t now);

/// Prints which systems were heard from and when, and per question the last
/// version of each system.
NetExit run_status(const NetConfig& config, const std::string& data_dir);

/// Makes the key file and prints the public key as a Member line.
NetExit run_keygen(const NetConfig& config);
