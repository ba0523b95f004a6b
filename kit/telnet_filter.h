// Telnet on a raw socket: the caller's client mixes negotiation (IAC ...)
// into the data, and a data byte 0xFF must travel as IAC IAC. The door never
// negotiates; it takes out what the client sends and doubles 0xFF going out.
#pragma once

#include <cstdint>
#include <string>

struct TelnetFilter {
  enum class State { data, iac, option, subnegotiation, subnegotiation_iac };
  State state = State::data;
};

/// Appends the data bytes of `size` received bytes to `data`, dropping every
/// command, option negotiation and subnegotiation (also when split between
/// calls). IAC IAC gives one 0xFF.
void telnet_filter_input(TelnetFilter& filter, const std::uint8_t* bytes, std::size_t size,
                         std::string& data);

/// The bytes to send for `data`: every 0xFF doubled.
std::string telnet_escape_output(const char* data, std::size_t size);
