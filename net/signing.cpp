/*
 * Makes and reads the secret key file, and signs and checks poll entries and exchange files with
 * libsodium's detached signatures. A signature covers bytes built afresh from the entry or file,
 * so signer and checker must build the same bytes or the check fails. An entry is checked with the
 * key of the system it names, an exchange file with that of the link it came from. Each public
 * function calls ready() before it uses the library.
 */
#include "net/signing.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/entry_codec.h"

namespace {

// Compared byte for byte on reading: a change here makes existing key files unreadable.
constexpr char KeyFileHeader[] = "TALLYNET SECRET KEY\n";

// The library is started at the first call and the outcome kept, so a failed start is not tried
// again. sodium_init gives 1 when it was started already, which counts as success too.
bool ready() {
  static const bool started = sodium_init() >= 0;
  return started;
}

}  // namespace

// sodium_memzero, because a compiler may drop a plain memset of an object about to die.
SecretKey::~SecretKey() {
  sodium_memzero(bytes.data(), bytes.size());
}

// The key file: the header, the secret key as 128 hex digits, a line end.
// Its text lives only in fixed buffers that are wiped after use: a
// std::string would leave copies behind in freed memory as it grows.
constexpr std::size_t HeaderSize = sizeof KeyFileHeader - 1;
// 20 bytes of header, 128 hex digits and the line end: 149.
constexpr std::size_t KeyTextSize = HeaderSize + 2 * SecretKeySize + 1;
constexpr std::size_t MaxKeyFileSize = 4096;

// `public_key` is filled before the file is created, so it is of use only when the result is
// `made`; otherwise its secret half is gone.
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
  char text[KeyTextSize + 1];  // sodium_bin2hex ends its text with a NUL
  std::memcpy(text, KeyFileHeader, HeaderSize);
  sodium_bin2hex(text + HeaderSize, 2 * SecretKeySize + 1, key.bytes.data(), key.bytes.size());
  // Replaces the NUL that sodium_bin2hex left at index 148, so the file ends in a line end and
  // holds no NUL.
  text[KeyTextSize - 1] = '\n';
  // A short write counts as failure, and fsync must succeed before the key is reported as made.
  const bool written =
      ::write(fd, text, KeyTextSize) == static_cast<ssize_t>(KeyTextSize) && ::fsync(fd) == 0;
  sodium_memzero(text, sizeof text);
  // close comes first in the condition, so the descriptor is released even when the write failed.
  // The incomplete file is then removed, or the next attempt would stop at "already exists".
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    error = "cannot write " + path;
    return KeyMade::failed;
  }
  return KeyMade::made;
}

// On false, `key` may hold part of a decoded key and must not be used.
bool read_key_file(const std::string& path, SecretKey& key, std::string& error) {
  if (!ready()) return error = "libsodium did not start", false;
  // The checks are of the file opened, not of whatever the name stands for
  // a moment earlier or later; and never of a link's target.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return error = "no key file " + path + " (tallynet keygen)", false;
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
    if (errno == ELOOP) return error = path + " is a link: the key file must be a file", false;
    return error = "cannot open " + path + ": " + std::strerror(errno), false;
  }
  struct stat st {};
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer; it is then
  // refused here as not a regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxKeyFileSize) {
    ::close(fd);
    return error = path + " is not a key file of tallynet", false;
  }
  // Any permission bit of group or others refuses the file: 0640 leaves 040, 0600 leaves 0.
  if (st.st_mode & 077) {
    ::close(fd);
    return error = path + " may be read by others: chmod 600 it", false;
  }
  char text[MaxKeyFileSize];
  std::size_t size = 0;
  // Bounded by the buffer, not by the size fstat gave, so a file that grows meanwhile cannot
  // overrun it.
  while (size < sizeof text) {
    const ssize_t n = ::read(fd, text + size, sizeof text - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  std::size_t decoded = 0;
  // The size is tested first, so that only bytes really read are compared and decoded. The line
  // end is not required, and what follows the digits is ignored. Without an end pointer
  // sodium_hex2bin fails on any character that is not a hex digit.
  const bool good = size >= HeaderSize + 2 * SecretKeySize &&
                    std::memcmp(text, KeyFileHeader, HeaderSize) == 0 &&
                    sodium_hex2bin(key.bytes.data(), key.bytes.size(), text + HeaderSize,
                                   2 * SecretKeySize, nullptr, &decoded, nullptr) == 0 &&
                    decoded == key.bytes.size();
  sodium_memzero(text, sizeof text);
  if (!good) error = path + " is not a key file of tallynet";
  return good;
}

// Sets only the signature; whatever signed_bytes covers must be final before the call.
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
  // Kept apart from `bad`: there is no key to check with, which says nothing about the signature
  // itself.
  if (it == members.end()) return SignatureCheck::unknown_system;
  const std::vector<std::uint8_t> bytes = signed_bytes(network, base, entry);
  return crypto_sign_verify_detached(entry.signature.data(), bytes.data(), bytes.size(),
                                     it->second.data()) == 0
             ? SignatureCheck::good
             : SignatureCheck::bad;
}

void sign_exchange(ExchangeFile& file, const SecretKey& key) {
  ready();
  const std::vector<std::uint8_t> bytes = exchange_signed_bytes(file);
  crypto_sign_detached(file.signature.data(), nullptr, bytes.data(), bytes.size(),
                       key.bytes.data());
}

SignatureCheck check_exchange_signature(const ExchangeFile& file, const FtnAddress& sender,
                                        const std::map<FtnAddress, PublicKey>& members) {
  if (!ready()) return SignatureCheck::bad;
  // Tested before the key lookup: a file from link 1 that names system 2 is bad, even if system 2
  // is a member and did sign it.
  if (file.sender != sender) return SignatureCheck::bad;
  auto it = members.find(sender);
  if (it == members.end()) return SignatureCheck::unknown_system;
  const std::vector<std::uint8_t> bytes = exchange_signed_bytes(file);
  return crypto_sign_verify_detached(file.signature.data(), bytes.data(), bytes.size(),
                                     it->second.data()) == 0
             ? SignatureCheck::good
             : SignatureCheck::bad;
}
