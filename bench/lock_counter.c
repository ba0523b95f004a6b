/* Preloaded into a door by the benchmarks: counts its file-lock attempts
 * (F_OFD_SETLK, F_OFD_SETLKW) and the refusals among them, without changing
 * what they do. The counts live in a small file per process under
 * $TALLY_LOCK_COUNTS, mapped shared, so they survive however the door ends:
 * five 64-bit numbers: attempts, refusals, blocking waits, sleeps (the door
 * sleeps only between attempts on a held file), and the nanoseconds during
 * which the process held some file exclusively (from the first exclusive
 * lock taken to the close that leaves it holding none): the time in which no
 * other node can vote. */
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
enum { attempts, refusals, blocking_waits, sleeps, held_ns, count_slots };

/* Descriptors holding an exclusive lock, and since when the first did. */
enum { tracked_fds = 1024 };
static unsigned char exclusive[tracked_fds];
static int holding;
static long long held_since;

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}
static int (*next_fcntl)(int, int, ...);

static int map_counts(void) {
  if (!counts) {
    const char* dir = getenv("TALLY_LOCK_COUNTS");
    if (!dir) return 0;
    char path[4096];
    snprintf(path, sizeof path, "%s/%d", dir, (int)getpid());
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    if (ftruncate(fd, count_slots * sizeof(long long)) == 0) {
      void* map =
          mmap(NULL, count_slots * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) counts = map;
    }
    close(fd);
  }
  return counts != NULL;
}

static void count(int fd, int cmd, const struct flock* lock, int result, int error) {
  if ((cmd != F_OFD_SETLK && cmd != F_OFD_SETLKW) || !map_counts()) return;
  ++counts[attempts];
  if (result != 0 && (error == EAGAIN || error == EACCES)) ++counts[refusals];
  if (cmd == F_OFD_SETLKW) ++counts[blocking_waits];
  if (result == 0 && lock->l_type == F_WRLCK && fd >= 0 && fd < tracked_fds && !exclusive[fd]) {
    exclusive[fd] = 1;
    if (holding++ == 0) held_since = now_ns();
  }
}

static int forward(const char* name, int fd, int cmd, void* arg) {
  if (!next_fcntl) next_fcntl = (int (*)(int, int, ...))dlsym(RTLD_NEXT, name);
  int result = next_fcntl(fd, cmd, arg);
  int error = errno;
  count(fd, cmd, (const struct flock*)arg, result, error);
  errno = error;
  return result;
}

int close(int fd) {
  static int (*next)(int);
  if (!next) next = (int (*)(int))dlsym(RTLD_NEXT, "close");
  int result = next(fd);
  int error = errno;
  if (fd >= 0 && fd < tracked_fds && exclusive[fd]) {
    exclusive[fd] = 0;
    if (--holding == 0 && counts) counts[held_ns] += now_ns() - held_since;
  }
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
  if (!next)
    next = (int (*)(clockid_t, int, const struct timespec*, struct timespec*))dlsym(
        RTLD_NEXT, "clock_nanosleep");
  if (map_counts()) ++counts[sleeps];
  return next(clock, flags, wait, left);
}

int nanosleep(const struct timespec* wait, struct timespec* left) {
  static int (*next)(const struct timespec*, struct timespec*);
  if (!next)
    next = (int (*)(const struct timespec*, struct timespec*))dlsym(RTLD_NEXT, "nanosleep");
  if (map_counts()) ++counts[sleeps];
  return next(wait, left);
}
