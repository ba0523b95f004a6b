// tallynet's log: one dated line per event, appended to the log file of the
// configuration and copied to standard error.
#pragma once

#include <string>

/// Where the lines go from now on (none before: standard error only).
void set_net_log_file(const std::string& path);

void net_log(const std::string& line);
