// The signal handler writes the prepared bytes and puts the saved modes back
// with tcsetattr (both async-signal-safe), then lets the signal take its
// normal course, so the parent sees the program die of it.
#include "platform/screen/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<bool> armed{false};
int saved_fd = -1;
termios saved_modes{};
char undo_bytes[256];
std::size_t undo_length = 0;
void (*restore_hook)() = nullptr;
struct sigaction previous[std::size(handled_signals)];
bool exit_hook_installed = false;

void put_back_modes() {
  tcsetattr(saved_fd, TCSADRAIN, &saved_modes);
}

void on_fatal_signal(int sig) {
  if (armed.exchange(false)) {
    ssize_t ignored = write(saved_fd, undo_bytes, undo_length);
    (void)ignored;
    put_back_modes();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_exit() {
  terminal_restore_now();
}

}  // namespace

void terminal_restore_arm(int fd, const termios& modes, const std::string& undo,
                          void (*full_restore)()) {
  saved_fd = fd;
  saved_modes = modes;
  undo_length = std::min(undo.size(), sizeof undo_bytes);
  std::memcpy(undo_bytes, undo.data(), undo_length);
  restore_hook = full_restore;
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], &action, &previous[i]);
  }
  if (!exit_hook_installed) {
    std::atexit(on_exit);
    exit_hook_installed = true;
  }
  armed = true;
}

void terminal_restore_now() {
  if (!armed.exchange(false)) return;
  if (restore_hook) restore_hook();
  put_back_modes();
  for (std::size_t i = 0; i < std::size(handled_signals); ++i) {
    sigaction(handled_signals[i], &previous[i], nullptr);
  }
}
