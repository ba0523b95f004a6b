/* The floor a vote round is measured against: the same file operations as
 * the door's round and the same bytes to the caller, with the fewest system
 * calls and no C++ run-time. It writes the screens the door wrote (read from
 * SCREENS, recorded by the benchmark), so only the work differs.
 *
 *   vote_floor [--same-work] DATA NAME SCREENS
 *
 * With --same-work it also does what the door does to stay safe and to keep
 * the sysop informed, each the fewest way: a key read waits with a time
 * limit (poll); after each lock, the check that the name still names the
 * file (the open file's identity and the name's, by statx asking for type
 * and inode alone, as the door asks: a backup may keep the replaced file
 * under a second name, and a look at the timestamps would make the next
 * write an inode update); in each hold of the booth file, one statx each for
 * the leftovers of an interrupted replacement (.QNW, .UTM, .TMP) and a look
 * at the vote record (one statx and a read of its header through a
 * descriptor kept open); the vote reads the caller's record afresh under the lock,
 * writes the vote record (its checksum made) before the count and marks it
 * done after the mark; the answer's echo is written before the vote, the
 * results after; the vote's log line is written to the node's log.
 *
 * SCREENS holds length-prefixed pieces: the banner, the menu, the first
 * list, then for each round the voting screen, the results and the list. Per
 * round: one read of the key; the vote (the booth file locked, the record
 * read and written, the voter file locked inside it and the caller's record
 * written); the list (both files locked for reading, the booth file read in
 * one call, the caller's marks in another); one write per screen. A refused
 * lock is waited for as the door waits (a spin of 30 us giving the processor
 * away, then pauses from 50 us). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { booth_size = 613, voter_size = 236, booths = 200, name_size = 36, voted_answer = 2 };

static char booth_path[4096], voter_path[4096], record_path[4096];
static char leftover_paths[3][4096];
static int same_work = 0, log_fd = -1, record_fd = -1;
enum { record_size = 1282 };
static unsigned char booth_file[booths * booth_size];
static unsigned char voter[voter_size];
static long voter_index = -1;
static int chosen = -1;

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

static const unsigned Asked = STATX_TYPE | STATX_INO;

static int lock(int fd, const char* path, short type) {
  struct flock l;
  memset(&l, 0, sizeof l);
  l.l_type = type;
  l.l_whence = SEEK_SET;
  struct statx info, named;
  if (same_work && statx(fd, "", AT_EMPTY_PATH, Asked, &info) != 0) exit(1);
  const long long spin_until = now_ns() + 30000;
  long pause_ns = 50000;
  while (fcntl(fd, F_OFD_SETLK, &l) != 0) {
    if (now_ns() < spin_until) {
      sched_yield();
      continue;
    }
    struct timespec pause = {0, pause_ns};
    nanosleep(&pause, NULL);
    if (pause_ns < 800000) pause_ns *= 2;
  }
  if (same_work &&
      (statx(AT_FDCWD, path, 0, Asked, &named) != 0 || info.stx_ino != named.stx_ino)) {
    exit(1);
  }
  return 1;
}

static void look_for_leftovers(void) {
  if (!same_work) return;
  struct statx info;
  for (int i = 0; i < 3; ++i) {
    if (statx(AT_FDCWD, leftover_paths[i], AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) == 0) exit(1);
  }
  unsigned char header[11];
  if (statx(AT_FDCWD, record_path, AT_SYMLINK_NOFOLLOW,
            STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE, &info) != 0 ||
      !S_ISREG(info.stx_mode) ||
      pread(record_fd, header, sizeof header, 0) != (ssize_t)sizeof header || header[10] != 0) {
    exit(1);
  }
}

static int open_locked(const char* path, int flags, short type) {
  int fd = open(path, flags | O_CLOEXEC);
  if (fd >= 0) lock(fd, path, type);
  return fd;
}

/* The vote record, pending: what the vote changes and a checksum over it. */
static void write_record(const unsigned char* before, const unsigned char* after) {
  static unsigned char record[record_size];
  memcpy(record, "TBVOTEJ1", 8);
  record[10] = 1;
  memcpy(record + 16, voter, name_size);
  memcpy(record + 52, before, booth_size);
  memcpy(record + 52 + booth_size, after, booth_size);
  uint32_t hash = 2166136261u;
  for (int i = 0; i < record_size - 4; ++i) hash = (hash ^ record[i]) * 16777619u;
  memcpy(record + record_size - 4, &hash, 4);
  if (pwrite(record_fd, record, record_size, 0) != record_size) exit(1);
}

static int find_voter(const char* name) {
  static unsigned char block[voter_size * 4444];
  int fd = open(voter_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  long index = 0;
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) >= voter_size) {
    for (ssize_t at = 0; at + voter_size <= got; at += voter_size, ++index) {
      if (strncmp((const char*)block + at, name, name_size) == 0) {
        voter_index = index;
        close(fd);
        return 1;
      }
    }
  }
  close(fd);
  return 0;
}

/* The list: the first question not deleted that the caller has not voted on. */
static void scan(void) {
  int booth = open_locked(booth_path, O_RDONLY, F_RDLCK);
  look_for_leftovers();
  ssize_t got = pread(booth, booth_file, sizeof booth_file, 0);
  int fd = open_locked(voter_path, O_RDONLY, F_RDLCK);
  if (pread(fd, voter, voter_size, voter_index * voter_size) != voter_size) exit(1);
  close(fd);
  close(booth);
  chosen = -1;
  for (int n = 0; n < booths && (n + 1) * booth_size <= got; ++n) {
    if (booth_file[n * booth_size + 572] == 0 && voter[name_size + n] == 0) {
      chosen = n;
      break;
    }
  }
}

static void add(unsigned char* at) {
  unsigned value = (unsigned)(at[0] | at[1] << 8) + 1;
  at[0] = (unsigned char)value;
  at[1] = (unsigned char)(value >> 8);
}

static void vote(void) {
  unsigned char record[booth_size];
  unsigned char before[booth_size];
  int booth = open_locked(booth_path, O_RDWR, F_WRLCK);
  look_for_leftovers();
  if (pread(booth, record, booth_size, (off_t)chosen * booth_size) != booth_size) exit(1);
  memcpy(before, record, booth_size);
  add(record + 538 + 2 * voted_answer);
  add(record + 568);
  int fd = open_locked(voter_path, O_RDWR, F_WRLCK);
  if (same_work && pread(fd, voter, voter_size, voter_index * voter_size) != voter_size) exit(1);
  if (same_work) write_record(before, record);
  if (pwrite(booth, record, booth_size, (off_t)chosen * booth_size) != booth_size) exit(1);
  voter[name_size + chosen] = 1;
  if (pwrite(fd, voter, voter_size, voter_index * voter_size) != voter_size) exit(1);
  close(fd);
  if (same_work && pwrite(record_fd, "", 1, 10) != 1) exit(1);
  close(booth);
  if (same_work) {
    char line[128];
    int length = snprintf(line, sizeof line, "> 00:00:00  Q: %.40s\r\n", (const char*)record);
    if (write(log_fd, line, (size_t)length) != length) exit(1);
  }
}

static const unsigned char* screens;
static size_t screens_size, screens_at;

/* The next screen, or with `echo` only its first line: the answer's echo. */
static void show(int echo) {
  static uint32_t left;
  if (left == 0) {
    if (screens_at + sizeof left > screens_size) {
      pause(); /* every round shown: wait to be stopped */
    }
    memcpy(&left, screens + screens_at, sizeof left);
    screens_at += sizeof left;
  }
  uint32_t length = left;
  if (echo) {
    const unsigned char* end = memmem(screens + screens_at, left, "\n\r", 2);
    if (end) length = (uint32_t)(end + 2 - (screens + screens_at));
  }
  if (write(1, screens + screens_at, length) != (ssize_t)length) exit(1);
  screens_at += length;
  left -= length;
}

static void show_next(void) {
  show(0);
}

static void key(int until_enter) {
  char keys[64];
  for (;;) {
    if (same_work) {
      struct pollfd wait_for = {0, POLLIN, 0};
      while (poll(&wait_for, 1, 100) == 0) {
      }
    }
    ssize_t got = read(0, keys, sizeof keys);
    if (got <= 0) exit(0);
    if (!until_enter || memchr(keys, '\r', (size_t)got)) return;
  }
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--same-work") == 0) {
    same_work = 1;
    ++argv;
    --argc;
  }
  if (argc != 4) return 2;
  strcpy(booth_path, argv[1]);
  strcat(booth_path, "/TALLYBOX.QST");
  strcpy(voter_path, argv[1]);
  strcat(voter_path, "/TALLYBOX.USR");
  const char* leftovers[3] = {"/TALLYBOX.QNW", "/TALLYBOX.UTM", "/TALLYBOX.TMP"};
  for (int i = 0; i < 3; ++i) {
    strcpy(leftover_paths[i], argv[1]);
    strcat(leftover_paths[i], leftovers[i]);
  }
  /* The floor's own vote record: the door's stays the door's. */
  strcpy(record_path, argv[1]);
  strcat(record_path, "/FLOOR.VTJ");
  if (same_work) {
    log_fd = open("FLOOR.LOG", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    record_fd = open(record_path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (log_fd < 0 || record_fd < 0 || ftruncate(record_fd, record_size) != 0) return 1;
  }
  int fd = open(argv[3], O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  unsigned char* bytes = malloc((size_t)info.st_size);
  if (!bytes || read(fd, bytes, (size_t)info.st_size) != info.st_size) return 1;
  close(fd);
  screens = bytes;
  screens_size = (size_t)info.st_size;
  if (!find_voter(argv[2])) return 1;

  struct termios raw;
  if (tcgetattr(0, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
  }
  show_next(); /* banner */
  key(0);
  show_next(); /* menu */
  key(0);
  scan();
  show_next(); /* list */
  for (;;) {
    key(0); /* the question */
    show_next();
    key(1); /* the answer */
    if (same_work) show(1);
    vote();
    show_next();
    key(0); /* ENTER after the results */
    scan();
    show_next();
  }
}
