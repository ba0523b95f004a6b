// Telnet on a raw socket: the caller's client mixes negotiation (IAC ...)
// into the data, and a data byte 0xFF must travel as IAC IAC. The filter takes
// out what the client sends and doubles 0xFF going out. On a socket of the
// door's own (no BBS in front doing telnet) it also negotiates: it offers to
// echo and to suppress go-ahead, so that the client sends every key at once
// and stops echoing locally, and it declines every other option once.
#pragma once

#include <cstdint>
#include <string>

struct TelnetFilter {
  enum class State { data, iac, option, subnegotiation, subnegotiation_iac };
  State state = State::data;
  std::uint8_t verb = 0;         // WILL, WONT, DO or DONT awaiting its option
  bool negotiate = false;        // answer the client's requests in `replies`
  std::uint8_t answered[256]{};  // per option: 1 a WILL was answered, 2 a DO
  bool echo_refused = false;     // the client said DONT ECHO: it echoes itself
  std::string replies;           // bytes to send back to the client
};

/// The door's opening offer: IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD.
std::string telnet_opening_offer();

/// Appends the data bytes of `size` received bytes to `data`, dropping every
/// command, option negotiation and subnegotiation (also when split between
/// calls). IAC IAC gives one 0xFF.
void telnet_filter_input(TelnetFilter& filter, const std::uint8_t* bytes, std::size_t size,
                         std::string& data);

/// The bytes to send for `data`: every 0xFF doubled.
std::string telnet_escape_output(const char* data, std::size_t size);
