// The files between tallynet and the mailer (binkd): exchange files placed
// for a link, in its file box or through a Binkley-style flow file, and the
// exchange files the mailer received into the inbound directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/ftn_address.h"
#include "net/net_config.h"

/// "<base>-<zone>-<net>-<node>-<point>-<n>.tnx", in lower case: unique per
/// sender and export, so a receiver never finds two different files of one
/// name but by a repeated delivery.
std::string exchange_file_name(const std::string& base, const FtnAddress& sender,
                               std::uint64_t export_number);

/// "<base>-<zone>-<net>-<node>-<point>-<incarnation, 8 hex digits>-<n>.tnx":
/// a side file begun afresh never gives a name of an earlier one.
std::string exchange_file_name(const std::string& base, const FtnAddress& sender,
                               std::uint32_t incarnation, std::uint64_t export_number);

/// True for the names of exchange files, also as binkd renames a file whose
/// name is already in its inbound ("x.tnx.1", or "x.tn0" in its extension
/// style). Dot-files (being written) are not.
bool is_exchange_file_name(const std::string& name);

enum class SendStatus { sent, busy, failed };

/// Places `bytes` for `link` under `name`. File box: written under a dot-name
/// and renamed into the box. Outbound:
/// the file goes to "tallynet/" in the outbound directory and a "^" line into
/// the node's .flo, written while holding the node's .bsy; busy when binkd
/// (or another program) holds the .bsy.
SendStatus send_to_link(const NetLink& link, const std::string& base, const FtnAddress& self,
                        const std::string& name, const std::vector<std::uint8_t>& bytes,
                        std::string& error);

/// The exchange files of `directory`, sorted by name.
std::vector<std::string> inbound_exchange_files(const std::string& directory);
