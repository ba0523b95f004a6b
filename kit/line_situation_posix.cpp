// The descriptors as Linux shows them. Whether the BBS relays the call
// through the pseudo-terminal on standard input is read from /proc: one
// process, this one or a parent, holds both the terminal's other end (a
// /dev/ptmx descriptor whose fdinfo names the terminal's index) and the
// socket DOOR32.SYS names. A terminal emulator or sshd holding the console
// the BBS was started on is a parent too, but holds no caller's socket.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/caller_line.h"
#include "kit/line_situation.h"

namespace {

DescriptorKind descriptor_kind(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return DescriptorKind::closed;
  if (S_ISCHR(st.st_mode)) {
    if (isatty(fd)) return DescriptorKind::terminal;
    if (st.st_rdev == makedev(1, 3)) return DescriptorKind::null_device;
    return DescriptorKind::other;
  }
  if (S_ISFIFO(st.st_mode)) return DescriptorKind::pipe;
  if (S_ISSOCK(st.st_mode)) return DescriptorKind::socket;
  if (S_ISREG(st.st_mode)) return DescriptorKind::file;
  return DescriptorKind::other;
}

bool same_open_file(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Unix98 pseudo-terminal slaves have majors 136 to 143.
int pty_index(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
  const unsigned int ma = major(st.st_rdev);
  if (ma < 136 || ma > 143) return -1;
  return static_cast<int>((ma - 136) * 256 + minor(st.st_rdev));
}

// The first bytes of a small /proc file; iostreams are kept out of the door,
// whose static start-up would otherwise carry the locale machinery.
std::string read_proc_text(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

pid_t parent_of(pid_t pid) {
  const std::string text = read_proc_text("/proc/" + std::to_string(pid) + "/stat");
  if (text.empty()) return -1;
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  char state;
  int parent;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// 1: pid holds the master of pseudo-terminal `index` and the socket
// `socket_inode`; 0: it does not; -1: its descriptors cannot be read.
int holds_relay(pid_t pid, int index, ino_t socket_inode) {
  const std::string base = "/proc/" + std::to_string(pid);
  DIR* dir = opendir((base + "/fd").c_str());
  if (!dir) return -1;
  const std::string socket_link = "socket:[" + std::to_string(socket_inode) + "]";
  bool master = false, socket = false;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char target[64];
    const std::string link = base + "/fd/" + entry->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (socket_link == target) {
      socket = true;
      continue;
    }
    if (std::strcmp(target, "/dev/ptmx") != 0 && std::strcmp(target, "/dev/pts/ptmx") != 0) {
      continue;
    }
    const std::string info = read_proc_text(base + "/fdinfo/" + entry->d_name);
    const std::size_t at = info.find("\ntty-index:");
    if (at != std::string::npos && std::atoi(info.c_str() + at + 11) == index) master = true;
  }
  closedir(dir);
  return master && socket ? 1 : 0;
}

std::optional<bool> relayed_by_bbs(int fd, int socket_fd) {
  const int index = pty_index(fd);
  struct stat st;
  if (index < 0 || fstat(socket_fd, &st) != 0) return std::nullopt;
  bool unreadable = false;
  pid_t pid = getpid();
  for (int depth = 0; depth < 32 && pid > 1; ++depth) {
    const int held = holds_relay(pid, index, st.st_ino);
    if (held == 1) return true;
    if (held < 0) unreadable = true;
    pid = parent_of(pid);
  }
  if (unreadable || pid != 1) return std::nullopt;
  return false;
}

}  // namespace

LineSituation observe_line_situation(long door32_handle, LineChoice choice) {
  LineSituation s;
  s.choice = choice;
  const int handle =
      door32_handle > 2 && door32_handle < 65536 ? static_cast<int>(door32_handle) : -1;
  s.socket_named = handle >= 0 && is_socket_descriptor(handle);
  s.in = descriptor_kind(STDIN_FILENO);
  s.out = descriptor_kind(STDOUT_FILENO);
  s.in_is_named_socket = s.socket_named && same_open_file(STDIN_FILENO, handle);
  if (s.socket_named && s.in == DescriptorKind::terminal) {
    s.in_relayed_by_bbs = relayed_by_bbs(STDIN_FILENO, handle);
    // A parent that has just started the door may still hold its copy of
    // the socket for a moment before closing it; a relay holds it for the
    // whole call. Look once more a little later.
    if (s.in_relayed_by_bbs.value_or(false)) {
      usleep(200 * 1000);
      s.in_relayed_by_bbs = relayed_by_bbs(STDIN_FILENO, handle);
    }
  }
  return s;
}
