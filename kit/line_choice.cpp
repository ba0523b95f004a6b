#include <strings.h>

#include "kit/kit.h"
#include "kit/line_situation.h"

std::optional<LineChoice> line_choice_from_word(const std::string& word) {
  if (strcasecmp(word.c_str(), "STDIO") == 0) return LineChoice::standard_io;
  if (strcasecmp(word.c_str(), "SOCKET") == 0) return LineChoice::socket;
  if (strcasecmp(word.c_str(), "AUTO") == 0) return LineChoice::automatic;
  return std::nullopt;
}

namespace {

// Standard I/O can carry a call only when both ends lead somewhere a caller
// can be: /dev/null, a closed descriptor or a plain file cannot.
bool can_carry_call(DescriptorKind kind) {
  return kind == DescriptorKind::terminal || kind == DescriptorKind::pipe ||
         kind == DescriptorKind::socket || kind == DescriptorKind::other;
}

}  // namespace

LineDecision decide_line(const LineSituation& s) {
  LineDecision d;
  if (!s.socket_named) {
    if (s.choice == LineChoice::socket) {
      d.note =
          "the caller's line is set to SOCKET, but no open socket is named in a "
          "DOOR32.SYS; using standard input and output";
    }
    return d;
  }
  if (s.choice != LineChoice::automatic) {
    d.socket = s.choice == LineChoice::socket;
    return d;
  }
  // The socket is standard input too: one line either way, and the socket
  // end knows its telnet.
  if (s.in_is_named_socket) {
    d.socket = true;
    return d;
  }
  if (!can_carry_call(s.in) || !can_carry_call(s.out)) {
    d.socket = true;
    return d;
  }
  // A pseudo-terminal the BBS relays through is the caller's line; the
  // socket is only the BBS's own, left open (Magicka, WWIV). A terminal
  // nobody relays is the console the BBS itself runs on: the caller is on
  // the socket.
  if (s.in == DescriptorKind::terminal && s.in_relayed_by_bbs) {
    d.socket = !*s.in_relayed_by_bbs;
    return d;
  }
  // A pipe, another socket, or a terminal nobody could be asked about:
  // standard I/O is what the BBS most likely means.
  d.note = "DOOR32.SYS names an open socket, but standard input is a " +
           std::string(s.in == DescriptorKind::terminal ? "terminal" : "pipe or socket") +
           " too; using standard input and output (-LINESOCKET or \"CallerLine SOCKET\" "
           "takes the socket)";
  return d;
}
