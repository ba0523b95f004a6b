#include "net/signing.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/entry_codec.h"
#include "net/file_bytes.h"

namespace {

constexpr char KeyFileHeader[] = "TALLYNET SECRET KEY\n";

bool ready() {
  static const bool started = sodium_init() >= 0;
  return started;
}

}  // namespace

SecretKey::~SecretKey() {
  sodium_memzero(bytes.data(), bytes.size());
}

KeyMade make_key_file(const std::string& path, PublicKey& public_key, std::string& error) {
  if (!ready()) return error = "libsodium did not start", KeyMade::failed;
  SecretKey key;
  crypto_sign_keypair(public_key.data(), key.bytes.data());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const bool exists = errno == EEXIST;
    error = exists ? path + " already exists; remove it first to make a new key"
                   : "cannot create " + path + ": " + std::strerror(errno);
    return exists ? KeyMade::exists : KeyMade::failed;
  }
  std::string text = KeyFileHeader + hex_text(key.bytes.data(), key.bytes.size()) + "\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                       ::fsync(fd) == 0;
  sodium_memzero(text.data(), text.size());
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    error = "cannot write " + path;
    return KeyMade::failed;
  }
  return KeyMade::made;
}

bool read_key_file(const std::string& path, SecretKey& key, std::string& error) {
  if (!ready()) return error = "libsodium did not start", false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return error = "no key file " + path + " (tallynet keygen)", false;
  if (st.st_mode & 077) return error = path + " may be read by others: chmod 600 it", false;
  std::vector<std::uint8_t> bytes;
  if (read_file_bytes(path, 4096, bytes) != FileBytesStatus::ok) {
    return error = "cannot read " + path, false;
  }
  std::string text(bytes.begin(), bytes.end());
  sodium_memzero(bytes.data(), bytes.size());
  const std::size_t header = std::strlen(KeyFileHeader);
  bool good = text.compare(0, header, KeyFileHeader) == 0 &&
              text.size() >= header + 2 * SecretKeySize &&
              parse_hex(text.substr(header, 2 * SecretKeySize), key.bytes.data(), key.bytes.size());
  sodium_memzero(text.data(), text.size());
  if (!good) error = path + " is not a key file of tallynet";
  return good;
}

void sign_entry(const std::string& network, const std::string& base, PollEntry& entry,
                const SecretKey& key) {
  ready();
  const std::vector<std::uint8_t> bytes = signed_bytes(network, base, entry);
  crypto_sign_detached(entry.signature.data(), nullptr, bytes.data(), bytes.size(),
                       key.bytes.data());
}

SignatureCheck check_entry_signature(const std::string& network, const std::string& base,
                                     const PollEntry& entry,
                                     const std::map<FtnAddress, PublicKey>& members) {
  if (!ready()) return SignatureCheck::bad;
  auto it = members.find(entry.system);
  if (it == members.end()) return SignatureCheck::unknown_system;
  const std::vector<std::uint8_t> bytes = signed_bytes(network, base, entry);
  return crypto_sign_verify_detached(entry.signature.data(), bytes.data(), bytes.size(),
                                     it->second.data()) == 0
             ? SignatureCheck::good
             : SignatureCheck::bad;
}
