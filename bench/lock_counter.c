/* Preloaded into a door by the benchmarks: counts its file-lock attempts
 * (F_OFD_SETLK, F_OFD_SETLKW) and the refusals among them, without changing
 * what they do. The counts live in a small file per process under
 * $TALLY_LOCK_COUNTS, mapped shared, so they survive however the door ends:
 * three 64-bit numbers, attempts, refusals, blocking waits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static long long* counts;
static int (*next_fcntl)(int, int, ...);

static void count(int cmd, int result, int error) {
  if (cmd != F_OFD_SETLK && cmd != F_OFD_SETLKW) return;
  if (!counts) {
    const char* dir = getenv("TALLY_LOCK_COUNTS");
    if (!dir) return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%d", dir, (int)getpid());
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, 3 * sizeof(long long)) == 0) {
      void* map = mmap(NULL, 3 * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) counts = map;
    }
    close(fd);
    if (!counts) return;
  }
  ++counts[0];
  if (result != 0 && (error == EAGAIN || error == EACCES)) ++counts[1];
  if (cmd == F_OFD_SETLKW) ++counts[2];
}

static int forward(const char* name, int fd, int cmd, void* arg) {
  if (!next_fcntl) next_fcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, name);
  int result = next_fcntl(fd, cmd, arg);
  int error = errno;
  count(cmd, result, error);
  errno = error;
  return result;
}

int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return forward("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  return forward("fcntl64", fd, cmd, arg);
}
