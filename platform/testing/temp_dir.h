// A scratch directory for tests, removed with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Owns the directory from construction to destruction; copying is deleted because two owners would
// both remove it.
struct TestTempDir {
  std::string path;

  TestTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tally-XXXXXX").string();
    // mkdtemp fills in the X's inside the string itself. The path stays empty on failure, which
    // tells the destructor there is nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TestTempDir() {
    // With an error_code, remove_all reports a failed removal there instead of throwing from a
    // destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(*this / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};
