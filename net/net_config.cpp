/*
 * Turns the text of the configuration file into a NetConfig, and converts between bytes and hex
 * digits. read_net_config loads the file, hands its text to parse_net_config and then makes paths
 * of the key and log file names. The parser works line by line, straight into the caller's config,
 * and stops at the first bad line. After a failure config may therefore be half filled, and only
 * the error text is meant for use.
 */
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

// The cast to unsigned char is needed because toupper is undefined for negative char values.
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

// The length is checked first, so the loop cannot index past the text. Both cases are accepted:
// "1F" gives 1, then 1 * 16 + 15 = 31. A bad digit leaves the bytes before it already written to
// out.
bool parse_hex(const std::string& text, std::uint8_t* out, std::size_t size) {
  if (text.size() != 2 * size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    int v = 0;
    for (int j = 0; j < 2; ++j) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[2 * i + j])));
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
  // Also brings back the default key and log file names, so nothing of an earlier parse survives.
  config = {};
  bool have_self = false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Splitting into words would skip the '\r' anyway; removed here, it stays out of the line
    // quoted in the error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // Only a line's first word can start a comment: a remark after a value adds words, and the
    // line then fails the count below.
    if (w.empty() || w[0][0] == ';' || w[0][0] == '#') continue;
    auto fail = [&](const std::string& what) {
      error = std::string(NetConfigName) + " line " + std::to_string(number) + ": " + what;
      return false;
    };
    const std::string key = upper(w[0]);
    auto address = [&](const std::string& s, FtnAddress& out) {
      auto a = parse_ftn_address(s);
      if (a) out = *a;
      return a.has_value();
    };
    // The word count is part of each match, so a known keyword with a missing or extra word ends
    // in the last branch. A repeated Network line replaces the earlier one, while Base and Link
    // lines add up.
    if (key == "NETWORK" && w.size() == 2) {
      if (!name_chars(w[1], MaxNetworkNameLength, ".-_")) return fail("bad network name");
      config.network = w[1];
    } else if (key == "ADDRESS" && w.size() == 2) {
      if (!address(w[1], config.self)) return fail("bad address (zone:net/node[.point]@domain)");
      have_self = true;
    } else if (key == "BASE" && w.size() == 2) {
      if (!name_chars(w[1], MaxBaseNameLength, "-_")) return fail("bad base name");
      // Import compares base names exactly, so the case is settled here.
      config.bases.push_back(upper(w[1]));
    } else if (key == "INBOUND" && w.size() == 2) {
      config.inbound = w[1];
    } else if (key == "LINK" && w.size() == 4) {
      NetLink link;
      if (!address(w[1], link.address)) return fail("bad link address");
      const std::string kind = upper(w[2]);
      if (kind == "FILEBOX")
        link.kind = NetLink::Kind::filebox;
      else if (kind == "OUTBOUND")
        link.kind = NetLink::Kind::outbound;
      else
        return fail("a link is reached through a filebox or an outbound");
      link.directory = w[3];
      config.links.push_back(link);
    } else if (key == "MEMBER" && w.size() == 3) {
      FtnAddress member;
      PublicKey public_key;
      if (!address(w[1], member)) return fail("bad member address");
      if (!parse_hex(w[2], public_key.data(), public_key.size())) {
        return fail("a public key is 64 hex digits");
      }
      config.members[member] = public_key;
    } else if (key == "KEYFILE" && w.size() == 2) {
      config.key_file = w[1];
    } else if (key == "LOGFILE" && w.size() == 2) {
      config.log_file = w[1];
    } else {
      return fail("not understood: " + line);
    }
  }
  // The comma operator sets the error and still returns false. Links, members and an inbound
  // directory are not required here.
  if (config.network.empty()) return error = "no Network line", false;
  if (!have_self) return error = "no Address line", false;
  if (config.bases.empty()) return error = "no Base line", false;
  return true;
}

bool read_net_config(const std::string& data_dir, NetConfig& config, std::string& error) {
  const std::string path = dos_resolve_path(data_dir + "/" + NetConfigName);
  std::vector<std::uint8_t> bytes;
  if (const FileBytesStatus status = read_file_bytes(path, 1u << 20, bytes);
      status != FileBytesStatus::ok) {
    // Saved at once, since the calls below may change errno.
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
  // Done after parsing, so that the default names become paths too.
  config.key_file = in_data_dir(data_dir, config.key_file);
  config.log_file = in_data_dir(data_dir, config.log_file);
  return true;
}
