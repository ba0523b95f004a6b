/* The least a program can do to admit a caller: read the voter file in large
 * blocks with read(2), looking for the caller's name, and say so; C, without
 * the C++ run-time. Door start-up is measured against this program, started
 * the same way.
 *
 *   minimal_reader VOTER-FILE NAME */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The block size was chosen by timing this program with blocks from 128 to
 * 4444 records: 256 and 512 were quickest (a 1 MiB block costs the new
 * process its pages and leaves the processor's cache). */
enum { record_size = 236, name_size = 36, block_records = 512 };

static char block[record_size * block_records];

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  long index = 0;
  int found = 0;
  ssize_t got;
  while (!found && (got = read(fd, block, sizeof block)) >= record_size) {
    for (ssize_t at = 0; at + record_size <= got; at += record_size) {
      if (strncmp(block + at, argv[2], name_size) == 0) {
        found = 1;
        break;
      }
      ++index;
    }
  }
  close(fd);
  char line[128];
  int length = snprintf(line, sizeof line, "%s %ld. Press [ENTER] to continue.\r\n",
                        found ? "Found at" : "Not found, records", index);
  if (write(1, line, (size_t)length) != length) return 1;
  /* Waits like the door does, so that both are stopped the same way. */
  char key;
  return read(0, &key, 1) < 0;
}
