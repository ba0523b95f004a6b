/* Lists the code a program runs from its start to its first prompt: it is
 * started on a pseudo-terminal, single-stepped on this processor (so the C
 * library's choices for this processor are the ones seen), and every
 * distinct instruction address is printed, in hex, as an offset from where
 * the program was loaded. Once TEXT has arrived it is left to go on into
 * its wait for the caller's key (which is part of its start too), and then
 * killed.
 * scripts/startup-order reads the list.
 *
 *   startup_trace DIR TEXT PROGRAM ARGS...
 */
#define _GNU_SOURCE
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

static int master = -1;
static pid_t child = -1;
static const char* awaited;
static int text_seen;

/* Reads the terminal until the awaited text; a step at a time the program
 * is slow, so the wait is long. */
static void* watch_terminal(void* unused) {
  (void)unused;
  static char seen[1 << 16];
  size_t length = 0;
  while (!text_seen && length < sizeof seen - 1) {
    struct pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 600000) <= 0) break;
    const ssize_t got = read(master, seen + length, sizeof seen - 1 - length);
    if (got <= 0) break;
    length += (size_t)got;
    text_seen = memmem(seen, length, awaited, strlen(awaited)) != NULL;
  }
  if (text_seen) sleep(3); /* some ten thousand steps: into the wait for a key */
  kill(child, SIGKILL);
  return NULL;
}

static unsigned long load_base(pid_t pid, const char* program) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
  FILE* maps = fopen(path, "r");
  if (!maps) return 0;
  char* real = realpath(program, NULL);
  char line[4096];
  unsigned long base = 0;
  while (fgets(line, sizeof line, maps)) {
    if (real && strstr(line, real)) {
      base = strtoul(line, NULL, 16);
      break;
    }
  }
  free(real);
  fclose(maps);
  return base;
}

/* Addresses seen, open addressing; the start-up runs some ten thousand. */
#define SLOTS (1u << 20)
static unsigned long seen_addresses[SLOTS];

static int first_time(unsigned long offset) {
  unsigned slot = (unsigned)((offset * 0x9E3779B97F4A7C15ul) >> 40) & (SLOTS - 1);
  for (unsigned probes = 0; probes < SLOTS; ++probes) {
    if (seen_addresses[slot] == offset + 1) return 0;
    if (seen_addresses[slot] == 0) {
      seen_addresses[slot] = offset + 1;
      return 1;
    }
    slot = (slot + 1) & (SLOTS - 1);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: startup_trace DIR TEXT PROGRAM ARGS...\n");
    return 2;
  }
  awaited = argv[2];
  struct winsize size = {25, 80, 0, 0};
  child = forkpty(&master, NULL, NULL, &size);
  if (child < 0) return 1;
  if (child == 0) {
    if (chdir(argv[1]) != 0) _exit(126);
    ptrace(PTRACE_TRACEME, 0, 0, 0);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) < 0 || !WIFSTOPPED(status)) return 1; /* at the exec */
  const unsigned long base = load_base(child, argv[3]);
  if (base == 0) {
    fprintf(stderr, "startup_trace: where %s was loaded is unknown\n", argv[3]);
    kill(child, SIGKILL);
    return 1;
  }
  pthread_t watcher;
  if (pthread_create(&watcher, NULL, watch_terminal, NULL) != 0) return 1;
  int deliver = 0; /* a signal the program was sent goes on to it */
  for (;;) {
    if (ptrace(PTRACE_SINGLESTEP, child, 0, deliver) != 0) break;
    if (waitpid(child, &status, 0) < 0 || !WIFSTOPPED(status)) break;
    deliver = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    struct user_regs_struct registers;
    if (ptrace(PTRACE_GETREGS, child, 0, &registers) != 0) break;
    if (registers.rip >= base && first_time(registers.rip - base)) {
      printf("%llx\n", (unsigned long long)(registers.rip - base));
    }
  }
  pthread_join(watcher, NULL);
  waitpid(child, &status, 0);
  if (!text_seen) {
    fprintf(stderr, "startup_trace: %s never showed \"%s\"\n", argv[3], awaited);
    return 1;
  }
  return 0;
}
