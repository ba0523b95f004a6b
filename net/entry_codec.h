// The byte form of addresses, questions and entries, shared by the exchange
// file and the side file, and the bytes a system signs.
//
//   address   u16 zone, u16 net, u16 node, u16 point, text domain
//   question  address origin, u64 serial
//   entry     question, address system, u64 version, u8 flags (1 closed,
//             2 text follows, 4 placed follows, 8 through follows), u8 n,
//             u32 counts[n] (n <= 15), u32 total, [u32 placed: the creation
//             time of the signer's record], [u64 through: the last serial of
//             a range its origin gave up],
//             [text question, u8 m, text answers[m] (1 <= m <= 15),
//              text creator, u32 created, u8 allow_add, u8 mandatory],
//             64 bytes signature
// A text is a length byte and its bytes (see wire.h).
#pragma once

#include <string>
#include <vector>

#include "net/poll_state.h"
#include "net/wire.h"

void write_address(WireWriter& out, const FtnAddress& address);
FtnAddress read_address(WireReader& in);

void write_question_id(WireWriter& out, const QuestionId& id);
QuestionId read_question_id(WireReader& in);

/// The entry with its signature.
void write_entry(WireWriter& out, const PollEntry& entry);
/// Reads an entry; a value out of range makes `in` fail.
PollEntry read_entry(WireReader& in);

/// What a system signs: the network's name and the base's, then the entry
/// without its signature (origin, serial, system, version, flags, counts and
/// text), so that an entry cannot be carried into another network or base.
/// The exchange file's header is only routing: nothing in it is trusted.
std::vector<std::uint8_t> signed_bytes(const std::string& network, const std::string& base,
                                       const PollEntry& entry);
