/* The least a tool that replaces data files durably must do: copy each file
 * to a new file in large blocks with read(2) and write(2), flush each copy,
 * then flush the directory that holds them; C, without the C++ run-time.
 * PACK, started the same way, is measured against this program.
 *
 *   durable_copy FROM TO [FROM TO]... */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static char block[1 << 20];

static int copy(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (in < 0 || out < 0) return 0;
  ssize_t got;
  while ((got = read(in, block, sizeof block)) > 0) {
    if (write(out, block, (size_t)got) != got) return 0;
  }
  int ok = got == 0 && fsync(out) == 0;
  close(in);
  return close(out) == 0 && ok;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) return 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!copy(argv[i], argv[i + 1])) return 1;
  }
  /* The directory of the last copy: the bench puts them all in one. */
  char dir[4096];
  strncpy(dir, argv[argc - 1], sizeof dir - 1);
  dir[sizeof dir - 1] = '\0';
  char* slash = strrchr(dir, '/');
  if (slash == NULL)
    strcpy(dir, ".");
  else
    *slash = '\0';
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0 && fsync(fd) == 0 ? 0 : 1;
}
