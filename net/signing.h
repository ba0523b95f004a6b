// Ed25519 signatures of entries (libsodium), and this system's key file.
// The secret key never leaves its file but to sign: it is not logged, not
// printed, and the file is refused when others may read it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "net/exchange_file.h"
#include "net/merge.h"
#include "net/net_config.h"

constexpr std::size_t SecretKeySize = 64;

struct SecretKey {
  std::array<std::uint8_t, SecretKeySize> bytes{};
  ~SecretKey();
};

enum class KeyMade { made, exists, failed };

/// Makes a key pair and writes the secret key to `path` (created, never
/// replaced, mode 0600). `public_key` receives the public half.
KeyMade make_key_file(const std::string& path, PublicKey& public_key, std::string& error);

/// Reads the secret key of `path`.
bool read_key_file(const std::string& path, SecretKey& key, std::string& error);

void sign_entry(const std::string& network, const std::string& base, PollEntry& entry,
                const SecretKey& key);

/// Checks `entry` against the key of the system that wrote it.
SignatureCheck check_entry_signature(const std::string& network, const std::string& base,
                                     const PollEntry& entry,
                                     const std::map<FtnAddress, PublicKey>& members);

/// Signs the exchange file as its sender.
void sign_exchange(ExchangeFile& file, const SecretKey& key);

/// Checks the exchange file against the key of `sender`, the link it came
/// from (not the sender it names: a file naming another is refused).
SignatureCheck check_exchange_signature(const ExchangeFile& file, const FtnAddress& sender,
                                        const std::map<FtnAddress, PublicKey>& members);
