// The least a C++ program can do to admit a caller: read the voter file once,
// record by record, looking for the caller's name, and say so. Door start-up
// is measured against this program, started the same way.
//
//   minimal_reader VOTER-FILE NAME
#include <array>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 1;
  const std::string_view wanted = argv[2];
  std::array<char, 236> record{};
  long index = 0;
  bool found = false;
  while (file.read(record.data(), record.size())) {
    const std::string_view field(record.data(), 36);
    const std::string_view name = field.substr(0, field.find('\0'));
    if (name == wanted) {
      found = true;
      break;
    }
    ++index;
  }
  std::cout << (found ? "Found at " : "Not found, records ") << index
            << ". Press [ENTER] to continue.\r\n"
            << std::flush;
  // Waits like the door does, so that both are stopped the same way.
  std::string line;
  std::getline(std::cin, line);
  return 0;
}
