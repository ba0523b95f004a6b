/* Preloaded into a door by the benchmarks: counts its file-lock attempts
 * (F_OFD_SETLK, F_OFD_SETLKW) and the refusals among them, without changing
 * what they do. The counts live in a small file per process under
 * $TALLY_LOCK_COUNTS, mapped shared, so they survive however the door ends:
 * four 64-bit numbers: attempts, refusals, blocking waits, and sleeps (the
 * door sleeps only between attempts on a held file). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static long long* counts;
enum { attempts, refusals, blocking_waits, sleeps };
static int (*next_fcntl)(int, int, ...);

static int map_counts(void) {
  if (!counts) {
    const char* dir = getenv("TALLY_LOCK_COUNTS");
    if (!dir) return 0;
    char path[4096];
    snprintf(path, sizeof path, "%s/%d", dir, (int)getpid());
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (ftruncate(fd, 4 * sizeof(long long)) == 0) {
      void* map = mmap(NULL, 4 * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) counts = map;
    }
    close(fd);
  }
  return counts != NULL;
}

static void count(int cmd, int result, int error) {
  if ((cmd != F_OFD_SETLK && cmd != F_OFD_SETLKW) || !map_counts()) return;
  ++counts[attempts];
  if (result != 0 && (error == EAGAIN || error == EACCES)) ++counts[refusals];
  if (cmd == F_OFD_SETLKW) ++counts[blocking_waits];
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

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* wait,
                    struct timespec* left) {
  static int (*next)(clockid_t, int, const struct timespec*, struct timespec*);
  if (!next) next = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(
                 RTLD_NEXT, "clock_nanosleep");
  if (map_counts()) ++counts[sleeps];
  return next(clock, flags, wait, left);
}

int nanosleep(const struct timespec* wait, struct timespec* left) {
  static int (*next)(const struct timespec*, struct timespec*);
  if (!next) next = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT,
                                                                             "nanosleep");
  if (map_counts()) ++counts[sleeps];
  return next(wait, left);
}
