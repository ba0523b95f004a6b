// TALLYNET.CFG in the data directory: which bases travel the network, this
// system's address, the network's name, its links and its members' keys.
//
//   ; comment                   (also #)
//   Network  fsxnet-polls       1..32 letters, digits, '.', '-', '_'
//   Address  2:1/2@testnet      this system
//   Base     NETVOTE            a networked base (one line each)
//   Inbound  /var/spool/binkd/inbound   where the mailer puts received files
//   Link     2:1/1@testnet filebox  /var/spool/binkd/boxes/hub
//   Link     2:1/3@testnet outbound /var/spool/binkd/outbound
//   Member   2:1/1@testnet <public key, 64 hex digits>
//   KeyFile  TALLYNET.KEY       this system's secret key (default)
//   LogFile  TALLYNET.LOG       (default)
// Keywords are matched without regard to case; relative file names are in
// the data directory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/ftn_address.h"

constexpr char NetConfigName[] = "TALLYNET.CFG";
constexpr std::size_t PublicKeySize = 32;
using PublicKey = std::array<std::uint8_t, PublicKeySize>;

struct NetLink {
  FtnAddress address;
  enum class Kind { filebox, outbound } kind = Kind::filebox;
  std::string directory;
};

struct NetConfig {
  std::string network;
  FtnAddress self;
  std::vector<std::string> bases;  // upper case
  std::string inbound;
  std::vector<NetLink> links;
  std::map<FtnAddress, PublicKey> members;
  std::string key_file = "TALLYNET.KEY";
  std::string log_file = "TALLYNET.LOG";
};

/// Reads the text of a configuration file. On failure `error` names the line
/// and what is wrong with it.
bool parse_net_config(const std::string& text, NetConfig& config, std::string& error);

/// Reads TALLYNET.CFG of `data_dir`; file names in it become paths.
bool read_net_config(const std::string& data_dir, NetConfig& config, std::string& error);

/// Hex digits for bytes, and back (exactly 2 * size digits).
std::string hex_text(const std::uint8_t* data, std::size_t size);
bool parse_hex(const std::string& text, std::uint8_t* out, std::size_t size);
