// Telnet command removal (RFC 854/855): IAC (255) starts a command; WILL,
// WONT, DO and DONT (251-254) take one option byte; SB (250) runs to IAC SE.
#include "kit/telnet_filter.h"

namespace {
constexpr std::uint8_t iac = 255, sb = 250, se = 240, will = 251;
}

void telnet_filter_input(TelnetFilter& f, const std::uint8_t* bytes, std::size_t size,
                         std::string& data) {
  using State = TelnetFilter::State;
  for (std::size_t i = 0; i < size; ++i) {
    std::uint8_t b = bytes[i];
    switch (f.state) {
      case State::data:
        if (b == iac) {
          f.state = State::iac;
        } else {
          data += static_cast<char>(b);
        }
        break;
      case State::iac:
        if (b == iac) {
          data += static_cast<char>(0xFF);
          f.state = State::data;
        } else if (b == sb) {
          f.state = State::subnegotiation;
        } else if (b >= will) {
          f.state = State::option;
        } else {
          f.state = State::data;  // a two-byte command (NOP, AYT, GA, ...)
        }
        break;
      case State::option:
        f.state = State::data;
        break;
      case State::subnegotiation:
        if (b == iac) f.state = State::subnegotiation_iac;
        break;
      case State::subnegotiation_iac:
        f.state = b == se ? State::data : State::subnegotiation;
        break;
    }
  }
}

std::string telnet_escape_output(const char* data, std::size_t size) {
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    out += data[i];
    if (static_cast<std::uint8_t>(data[i]) == iac) out += data[i];
  }
  return out;
}
