/*
 * Turns address text into its numbers and domain and back. Parsing goes left to right:
 * read_number() takes one number and stops on the separator, which the parser then steps over. Any
 * part that does not fit makes the whole address fail.
 */
#include "net/ftn_address.h"

#include <cctype>

namespace {

// Reads digits up to `stop` (or the end when stop is '\0') into `value`.
bool read_number(const std::string& text, std::size_t& at, char stop, unsigned min,
                 std::uint16_t& value) {
  unsigned long n = 0;
  const std::size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    n = n * 10 + static_cast<unsigned>(text[at] - '0');
    // Checked at each digit, so n cannot overflow however long the text is.
    if (n > 65535) return false;
    ++at;
  }
  if (at == start || n < min) return false;
  if (stop != '\0') {
    if (at >= text.size() || text[at] != stop) return false;
  }
  // Written only on success; `at` then stands on the stop character, not after it.
  value = static_cast<std::uint16_t>(n);
  return true;
}

}  // namespace

std::optional<FtnAddress> parse_ftn_address(const std::string& text) {
  FtnAddress a;
  std::size_t at = 0;
  if (!read_number(text, at, ':', 1, a.zone)) return std::nullopt;
  ++at;
  if (!read_number(text, at, '/', 1, a.net)) return std::nullopt;
  ++at;
  const std::size_t dot = text.find('.', at);
  const std::size_t at_sign = text.find('@', at);
  if (at_sign == std::string::npos) return std::nullopt;
  if (dot != std::string::npos && dot < at_sign) {
    if (!read_number(text, at, '.', 0, a.node)) return std::nullopt;
    ++at;
    if (!read_number(text, at, '@', 0, a.point)) return std::nullopt;
  } else if (!read_number(text, at, '@', 0, a.node)) {
    return std::nullopt;
  }
  ++at;
  a.domain = text.substr(at);
  if (a.domain.empty() || a.domain.size() > MaxDomainLength) return std::nullopt;
  for (char& c : a.domain) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '_') return std::nullopt;
    // Addresses compare by exact domain text, so "@FidoNet" and "@fidonet" must be folded to be
    // one system.
    c = static_cast<char>(std::tolower(u));
  }
  return a;
}

std::string ftn_address_text(const FtnAddress& a) {
  std::string text =
      std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
  if (a.point != 0) text += "." + std::to_string(a.point);
  return text + "@" + a.domain;
}
