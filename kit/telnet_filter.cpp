// Telnet command removal (RFC 854/855): IAC (255) starts a command; WILL,
// WONT, DO and DONT (251-254) take one option byte; SB (250) runs to IAC SE.
#include "kit/telnet_filter.h"

namespace {
constexpr std::uint8_t iac = 255, sb = 250, se = 240, will = 251, wont = 252, do_ = 253, dont = 254;
constexpr std::uint8_t echo = 1, suppress_go_ahead = 3;

void reply(TelnetFilter& f, std::uint8_t verb, std::uint8_t option) {
  f.replies += static_cast<char>(iac);
  f.replies += static_cast<char>(verb);
  f.replies += static_cast<char>(option);
}

// Each option is answered at most once, so two sides that disagree cannot
// send each other refusals for ever.
void negotiate(TelnetFilter& f, std::uint8_t verb, std::uint8_t option) {
  const bool ours = option == echo || option == suppress_go_ahead;
  if (verb == do_) {
    if (ours || (f.answered[option] & 2)) return;  // an answer to our offer
    f.answered[option] |= 2;
    reply(f, wont, option);
  } else if (verb == dont) {
    if (option == echo) f.echo_refused = true;
  } else if (verb == will) {
    if (f.answered[option] & 1) return;
    f.answered[option] |= 1;
    reply(f, option == suppress_go_ahead ? do_ : dont, option);
  }
}
}  // namespace

std::string telnet_opening_offer() {
  return std::string{static_cast<char>(iac),  static_cast<char>(will),
                     static_cast<char>(echo), static_cast<char>(iac),
                     static_cast<char>(will), static_cast<char>(suppress_go_ahead)};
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
          f.verb = b;
          f.state = State::option;
        } else {
          f.state = State::data;  // a two-byte command (NOP, AYT, GA, ...)
        }
        break;
      case State::option:
        if (f.negotiate) negotiate(f, f.verb, b);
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
