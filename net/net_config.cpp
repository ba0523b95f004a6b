#include "net/net_config.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "net/exchange_file.h"
#include "net/file_bytes.h"
#include "platform/dos_path.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool name_chars(const std::string& s, std::size_t max, const char* extra) {
  if (s.empty() || s.size() > max) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(extra, c) != nullptr;
  });
}

std::string in_data_dir(const std::string& data_dir, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  return dos_resolve_path(data_dir + "/" + name);
}

using Words = std::vector<std::string>;

struct NetConfigReading {
  NetConfig& config;
  bool have_self = false;
};

// A line's keyword row: what it sets, or what is wrong with the line.
using Apply = std::string (*)(NetConfigReading&, const Words&);

struct Keyword {
  const char* keyword;  // upper case
  std::size_t words;    // the keyword's own included
  Apply apply;
};

bool address(const std::string& s, FtnAddress& out) {
  auto a = parse_ftn_address(s);
  if (a) out = *a;
  return a.has_value();
}

std::string network_line(NetConfigReading& r, const Words& w) {
  if (!name_chars(w[1], MaxNetworkNameLength, ".-_")) return "bad network name";
  r.config.network = w[1];
  return {};
}

std::string address_line(NetConfigReading& r, const Words& w) {
  if (!address(w[1], r.config.self)) return "bad address (zone:net/node[.point]@domain)";
  r.have_self = true;
  return {};
}

std::string base_line(NetConfigReading& r, const Words& w) {
  if (!name_chars(w[1], MaxBaseNameLength, "-_")) return "bad base name";
  r.config.bases.push_back(upper(w[1]));
  return {};
}

std::string link_line(NetConfigReading& r, const Words& w) {
  NetLink link;
  if (!address(w[1], link.address)) return "bad link address";
  const std::string kind = upper(w[2]);
  if (kind == "FILEBOX")
    link.kind = NetLink::Kind::filebox;
  else if (kind == "OUTBOUND")
    link.kind = NetLink::Kind::outbound;
  else
    return "a link is reached through a filebox or an outbound";
  link.directory = w[3];
  r.config.links.push_back(link);
  return {};
}

std::string member_line(NetConfigReading& r, const Words& w) {
  FtnAddress member;
  PublicKey public_key;
  if (!address(w[1], member)) return "bad member address";
  if (!parse_hex(w[2], public_key.data(), public_key.size())) {
    return "a public key is 64 hex digits";
  }
  r.config.members[member] = public_key;
  return {};
}

// clang-format off
const Keyword keywords[] = {
  {"NETWORK", 2, network_line},
  {"ADDRESS", 2, address_line},
  {"BASE",    2, base_line},
  {"INBOUND", 2, [](NetConfigReading& r, const Words& w) { r.config.inbound = w[1]; return std::string(); }},
  {"LINK",    4, link_line},
  {"MEMBER",  3, member_line},
  {"KEYFILE", 2, [](NetConfigReading& r, const Words& w) { r.config.key_file = w[1]; return std::string(); }},
  {"LOGFILE", 2, [](NetConfigReading& r, const Words& w) { r.config.log_file = w[1]; return std::string(); }},
};
// clang-format on

}  // namespace

std::string hex_text(const std::uint8_t* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < size; ++i) {
    s += digits[data[i] >> 4];
    s += digits[data[i] & 15];
  }
  return s;
}

bool parse_hex(const std::string& text, std::uint8_t* out, std::size_t size) {
  if (text.size() != 2 * size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    int v = 0;
    for (int j = 0; j < 2; ++j) {
      const char c = static_cast<char>(
          std::tolower(static_cast<unsigned char>(text[2 * i + static_cast<std::size_t>(j)])));
      if (c >= '0' && c <= '9')
        v = v * 16 + (c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v * 16 + (c - 'a' + 10);
      else
        return false;
    }
    out[i] = static_cast<std::uint8_t>(v);
  }
  return true;
}

bool parse_net_config(const std::string& text, NetConfig& config, std::string& error) {
  config = {};
  NetConfigReading reading{config};
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    Words w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == ';' || w[0][0] == '#') continue;
    const std::string key = upper(w[0]);
    const auto row = std::find_if(std::begin(keywords), std::end(keywords), [&](const Keyword& k) {
      return key == k.keyword && w.size() == k.words;
    });
    const std::string what =
        row == std::end(keywords) ? "not understood: " + line : row->apply(reading, w);
    if (!what.empty()) {
      error = std::string(NetConfigName) + " line " + std::to_string(number) + ": " + what;
      return false;
    }
  }
  if (config.network.empty()) return error = "no Network line", false;
  if (!reading.have_self) return error = "no Address line", false;
  if (config.bases.empty()) return error = "no Base line", false;
  return true;
}

bool read_net_config(const std::string& data_dir, NetConfig& config, std::string& error) {
  const std::string path = dos_resolve_path(data_dir + "/" + NetConfigName);
  std::vector<std::uint8_t> bytes;
  if (const FileBytesStatus status = read_file_bytes(path, 1u << 20, bytes);
      status != FileBytesStatus::ok) {
    const int reason = errno;
    struct stat info;
    error = "cannot read " + path + ": ";
    if (status == FileBytesStatus::too_large) {
      error += "larger than 1 MiB";
    } else if (status != FileBytesStatus::not_found && ::stat(path.c_str(), &info) == 0 &&
               !S_ISREG(info.st_mode)) {
      error += "not an ordinary file";
    } else {
      error += std::strerror(status == FileBytesStatus::not_found ? ENOENT : reason);
    }
    return false;
  }
  if (!parse_net_config(std::string(bytes.begin(), bytes.end()), config, error)) {
    error = path + ": " + error;
    return false;
  }
  config.key_file = in_data_dir(data_dir, config.key_file);
  config.log_file = in_data_dir(data_dir, config.log_file);
  return true;
}
