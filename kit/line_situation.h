// What the door can see of the descriptors a BBS hands it, and the choice of
// the caller's line made from that. BBSes differ: one runs the door on a
// pseudo-terminal and leaves its own socket open and named in DOOR32.SYS,
// another hands over a socket and puts /dev/null on standard I/O, a third
// gives the socket itself as standard input. The choice is a plain function
// of the record so that every situation can be tried without the BBS.
#pragma once

#include <optional>
#include <string>

#include "kit/kit.h"

enum class DescriptorKind { closed, null_device, terminal, pipe, socket, file, other };

struct LineSituation {
  LineChoice choice = LineChoice::automatic;  // the switch or keyword, if any
  bool socket_named = false;                  // DOOR32.SYS line 2 is an open socket (not 0-2)
  DescriptorKind in = DescriptorKind::closed, out = DescriptorKind::closed;
  bool in_is_named_socket = false;  // standard input is that very socket
  // Standard input is a pseudo-terminal whose other end the BBS (this
  // process or one of its parents, holding the named socket too) holds,
  // i.e. the BBS relays the call through it. Nothing when that cannot be
  // found out.
  std::optional<bool> in_relayed_by_bbs;
};

struct LineDecision {
  bool socket = false;
  std::string note;  // one line for the log when the choice was a guess or overruled
};

LineDecision decide_line(const LineSituation& s);

/// The situation of this process's descriptors for a DOOR32.SYS handle
/// (-1 or anything that is not an open socket names none).
LineSituation observe_line_situation(long door32_handle, LineChoice choice);
