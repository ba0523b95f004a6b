// One thing tallymaint CHECK found wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CheckFinding {
  std::string file;          // the file's name as the command line made it
  std::int64_t record = -1;  // the record, counted from 0; -1: the file as a whole
  std::string what;          // what is wrong, as one sentence without a full stop
};

using CheckFindings = std::vector<CheckFinding>;
