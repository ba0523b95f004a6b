/*
 * Starts a child process, polls it without blocking and ends it on request. The pid in
 * SpawnedProgram ties the calls together: spawn_program sets it on success, and the other two put
 * it back to -1 once the child is collected. While it is -1, program_status answers 127 and
 * stop_program does nothing.
 */
#include "platform/spawned_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>

extern char** environ;

bool spawn_program(const std::vector<std::string>& argv, bool quiet_stderr, int close_fd,
                   SpawnedProgram& program) {
  program = SpawnedProgram{};
  if (argv.empty() || argv[0].empty()) {
    errno = ENOENT;
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet_stderr) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Descriptors 0 to 2 are the child's standard streams, set up above, and must stay open.
  if (close_fd > 2) posix_spawn_file_actions_addclose(&actions, close_fd);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    return false;
  }
  program.pid = pid;
  return true;
}

std::optional<int> program_status(SpawnedProgram& program) {
  if (program.pid < 0) return 127;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(program.pid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return std::nullopt;
  // The child is collected, so its number may be reused; clearing it keeps stop_program from
  // signalling a stranger. Later calls answer 127, so the first status must be kept.
  program.pid = -1;
  if (done < 0) return 127;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

void stop_program(SpawnedProgram& program) {
  if (program.pid < 0) return;
  kill(program.pid, SIGTERM);
  for (int tenth = 0; tenth < 10; ++tenth) {
    if (program_status(program)) return;
    timespec pause{0, 100'000'000};
    nanosleep(&pause, nullptr);
  }
  kill(program.pid, SIGKILL);
  while (waitpid(program.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  program.pid = -1;
}
