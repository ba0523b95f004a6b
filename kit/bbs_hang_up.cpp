// Ending the call where the BBS, not the door, holds the caller's
// connection. Synchronet names the node's directory in SBBSNODE for every
// program it runs and hangs up when the program leaves "hangup.now" there;
// its socket doors talk over a loopback relay whose closing would only cut
// the BBS off from its own caller.
#include "kit/bbs_hang_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kit/kit_state.h"

namespace {

const char* synchronet_node_dir() {
  const char* dir = std::getenv("SBBSNODE");
  return dir && *dir ? dir : nullptr;
}

}  // namespace

bool kit_bbs_keeps_the_call() {
  return synchronet_node_dir() != nullptr;
}

void kit_ask_bbs_to_hang_up() {
  const char* dir = synchronet_node_dir();
  if (!dir) return;
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += "hangup.now";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    kit_log_write(("Cannot ask the BBS to hang up: cannot create " + path).c_str());
    return;
  }
  ::close(fd);
}
