// FidoNet-style system addresses: zone:net/node[.point]@domain.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

struct FtnAddress {
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;
  std::string domain;  // lower case, 1..8 letters, digits, '-' or '_'

  auto operator<=>(const FtnAddress&) const = default;
};

constexpr std::size_t MaxDomainLength = 8;

/// Reads "2:5020/999@fidonet" or "2:5020/999.1@fidonet". The domain is
/// required (the network's members may sit in several zones) and is folded to
/// lower case. Zone and net are 1..65535, node and point 0..65535.
std::optional<FtnAddress> parse_ftn_address(const std::string& text);

/// The address as parse_ftn_address reads it; a point of 0 is left out.
std::string ftn_address_text(const FtnAddress& address);
