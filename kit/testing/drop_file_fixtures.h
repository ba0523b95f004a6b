// Small helpers for the drop-file reader tests.
#pragma once

#include <string>
#include <vector>

#include "kit/drop_file_lines.h"

/// Lines from a fixture written one line per element.
inline std::vector<std::string> fixture_lines(std::initializer_list<const char*> lines) {
  return std::vector<std::string>(lines.begin(), lines.end());
}

/// The fixture cut to its first `count` lines.
inline std::vector<std::string> first_lines(const std::vector<std::string>& lines,
                                            std::size_t count) {
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(count));
}

/// The fixture with line `number` (1-based) replaced.
inline std::vector<std::string> with_line(std::vector<std::string> lines, std::size_t number,
                                          const std::string& text) {
  lines[number - 1] = text;
  return lines;
}
