// Fixtures for the tools' tests: booth and voter files made byte by byte, and
// running a built program as its own process.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/booth_record.h"
#include "common/voter_record.h"
#include "platform/testing/temp_dir.h"

// One booth record whose bytes tell it apart from every other: position `n`
// in its question, votes that are not zero, `deleted` as asked.
inline std::string booth_bytes(int n, bool deleted) {
  BoothRecord record;
  set_field_text(record.question, "Question number " + std::to_string(n));
  record.answer_count = 2;
  set_field_text(record.answers[0], "Yes");
  set_field_text(record.answers[1], "No");
  record.votes[0] = static_cast<std::int16_t>(n + 1);
  record.votes[1] = 3;
  record.total_votes = static_cast<std::int16_t>(n + 4);
  record.allow_add = 1;
  record.deleted = deleted ? 1 : 0;
  set_field_text(record.creator, "Creator " + std::to_string(n));
  record.created = 800000000u + static_cast<std::uint32_t>(n);
  std::uint8_t bytes[BoothRecordSize];
  encode_booth(record, bytes);
  return std::string(reinterpret_cast<char*>(bytes), BoothRecordSize);
}

// A booth file of `count` records with the positions in `deleted` deleted.
inline std::string booth_file_bytes(int count, const std::vector<int>& deleted) {
  std::string file;
  for (int n = 0; n < count; ++n) {
    bool gone = false;
    for (int d : deleted) gone = gone || d == n;
    file += booth_bytes(n, gone);
  }
  return file;
}

// Caller `i`'s mark for booth position `k`: a different non-zero byte for
// every position, so that a mark moved to the wrong place shows.
inline std::uint8_t mark_of(int i, int k) {
  return static_cast<std::uint8_t>((k + i) % 250 + 1);
}

inline std::string voter_bytes(int i) {
  std::string record(VoterRecordSize, '\0');
  std::string name = "Caller " + std::to_string(i);
  record.replace(0, name.size(), name);
  for (int k = 0; k < MaxBoothRecords; ++k) record[VoterNameFieldSize + k] = mark_of(i, k);
  return record;
}

inline std::string voter_file_bytes(int count) {
  std::string file;
  for (int i = 0; i < count; ++i) file += voter_bytes(i);
  return file;
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct ProcessResult {
  int exit_code = -1;
  std::string output;
};

// Runs build/bin/`program` with `args` in `directory`, stdout and stderr
// into a pipe, with `env` added to the environment ("NAME=value").
// With `file_size_limit` above 0, no write may reach past that many bytes of
// a file: the way to make a disk full for one process.
inline ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& directory,
                                 const std::vector<std::string>& env = {},
                                 rlim_t file_size_limit = 0) {
  const char* bin_dir = std::getenv("TALLY_BIN_DIR");
  std::string path = std::string(bin_dir ? bin_dir : "bin") + "/" + program;
  int pipe_fds[2];
  ProcessResult result;
  if (pipe(pipe_fds) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
      struct rlimit limit = {file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    unsetenv("TALLY");
    unsetenv("tally");
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
