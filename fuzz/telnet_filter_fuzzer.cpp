// Raw telnet from a caller's client: negotiation may arrive anywhere in the
// data and split at any byte. The filter must give the same data however the
// bytes are split, and data escaped for the line must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks where the input is split in two reads.
  const std::size_t split = data[0] % size;
  const std::uint8_t* bytes = data + 1;
  const std::size_t count = size - 1;

  // The first byte's top bit: the door's own socket, which answers.
  const bool negotiate = (data[0] & 0x80) != 0;
  TelnetFilter whole;
  whole.negotiate = negotiate;
  std::string at_once;
  telnet_filter_input(whole, bytes, count, at_once);

  TelnetFilter parts;
  parts.negotiate = negotiate;
  std::string in_two;
  const std::size_t first = split < count ? split : count;
  telnet_filter_input(parts, bytes, first, in_two);
  telnet_filter_input(parts, bytes + first, count - first, in_two);
  if (at_once != in_two || whole.state != parts.state) std::abort();
  if (whole.replies != parts.replies) std::abort();
  if (at_once.size() > count) std::abort();
  // Each option is answered at most once per verb pair: at most two replies
  // of three bytes for every option number.
  if (whole.replies.size() > 256 * 2 * 3 || whole.replies.size() % 3 != 0) std::abort();
  if (!negotiate && !whole.replies.empty()) std::abort();

  // Whatever the door sends, escaped, reads back as itself.
  const std::string escaped = telnet_escape_output(reinterpret_cast<const char*>(bytes), count);
  TelnetFilter back;
  std::string round_trip;
  telnet_filter_input(back, reinterpret_cast<const std::uint8_t*>(escaped.data()), escaped.size(),
                      round_trip);
  if (round_trip != std::string(reinterpret_cast<const char*>(bytes), count)) std::abort();
  if (back.state != TelnetFilter::State::data) std::abort();
  return 0;
}
