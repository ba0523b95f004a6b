// G on a socket door: a plain socket is shut down for the client, while
// under Synchronet (SBBSNODE set) the socket is the BBS's relay, which must
// outlive the door for the rest of the call; the door asks the BBS to hang
// up through the node directory's hangup.now instead.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "kit/testing/kit_call.h"
#include "kit/testing/stdio_swap.h"

namespace {

TEST(BbsHangUp, SynchronetKeepsItsRelayAndGetsAskedOtherSocketsAreShutDown) {
  for (bool synchronet : {false, true}) {
    SCOPED_TRACE(synchronet ? "Synchronet's relay" : "a caller's socket");
    TestCall call;
    kit_use_memory_line(nullptr);
    const std::filesystem::path node_dir = std::filesystem::path(call.dir.path) / "node1";
    std::filesystem::create_directory(node_dir);
    if (synchronet) {
      setenv("SBBSNODE", (node_dir.string() + "/").c_str(), 1);
    } else {
      unsetenv("SBBSNODE");
    }
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int bbs_copy = dup(fds[0]);  // the BBS's own descriptor of the door's end
    call.dir.write("door32.sys",
                   "2\n" + std::to_string(fds[0]) + "\n38400\nTest BBS\n1\nJoe\nJ\n10\n30\n1\n1\n");
    int level;
    {
      StdioSwap swap;
      const int null = open("/dev/null", O_RDWR);
      swap.put(STDIN_FILENO, null);
      swap.put(STDOUT_FILENO, null);
      close(null);
      level = kit_run_call([] {
        kit_init();
        kit_display_string("bye");
        kit_exit(0, true);
      });
      swap.restore();
    }
    unsetenv("SBBSNODE");
    EXPECT_EQ(level, 0);
    const std::string got = drain(fds[1], 50);
    EXPECT_EQ(got.find('\xff') == std::string::npos, synchronet) << "telnet only to a raw socket";
    EXPECT_NE(got.find("bye"), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(node_dir / "hangup.now"), synchronet);
    // The BBS's side still reaches its caller through the relay afterwards.
    const bool still_linked = write(bbs_copy, "menu", 4) == 4 && drain(fds[1], 50) == "menu";
    EXPECT_EQ(still_linked, synchronet);
    close(bbs_copy);
    close(fds[1]);
  }
}

}  // namespace
