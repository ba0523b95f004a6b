// The in-memory line of tests. The caller "types" one byte each time the kit
// reads, so keys reach the kit only when it asks for them, as a real caller
// answers prompts; dropping typed-ahead keys therefore never eats the script.
#include "kit/caller_line.h"
#include "kit/kit.h"

namespace {

class MemoryLineEnd : public CallerLine {
 public:
  explicit MemoryLineEnd(MemoryLine& line) : line_(line) {}
  int read(std::uint8_t* buffer, std::size_t size, int) override {
    if (line_.hung_up) return -1;
    if (line_.next_key >= line_.keys.size()) return line_.carrier_lost_at_end ? -1 : 0;
    if (size == 0) return 0;
    buffer[0] = static_cast<std::uint8_t>(line_.keys[line_.next_key++]);
    return 1;
  }
  bool write(const char* data, std::size_t size) override {
    if (line_.hung_up) return false;
    line_.sent.append(data, size);
    return true;
  }
  void discard_input() override {}
  void hang_up() override { line_.hung_up = true; }

 private:
  MemoryLine& line_;
};

}  // namespace

std::unique_ptr<CallerLine> open_memory_line(MemoryLine& line) {
  return std::make_unique<MemoryLineEnd>(line);
}
