// The caller's line: one interface, several ends. The kit above it deals in
// bytes only; encoding, telnet and terminal modes belong to the ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct MemoryLine;

class CallerLine {
 public:
  virtual ~CallerLine() = default;

  /// Reads what has arrived, waiting up to `timeout_ms` (0: not at all).
  /// Returns the count of bytes (> 0), 0 when nothing came, or -1 when the
  /// carrier is lost (end of input, EIO, ECONNRESET, ...).
  virtual int read(std::uint8_t* buffer, std::size_t size, int timeout_ms) = 0;

  /// Sends every byte. False when the carrier is lost.
  virtual bool write(const char* data, std::size_t size) = 0;

  /// Drops what the caller typed but the kit has not read yet.
  virtual void discard_input() = 0;

  /// Waits until everything written has left, then drops the line.
  virtual void hang_up() = 0;

  /// Puts a terminal back into the mode it had before the kit took it.
  virtual void restore() {}

  /// Takes the terminal again after restore() (back from the sysop's shell).
  virtual void resume() {}
};

/// Standard input and output (how BBS packages on Linux run doors), or the
/// sysop's own terminal in local mode. A terminal is put into raw mode until
/// restore().
std::unique_ptr<CallerLine> open_stdio_line();

/// A socket descriptor handed over by DOOR32.SYS, carrying raw telnet. With
/// `negotiate` the door offers WILL ECHO and WILL SUPPRESS-GO-AHEAD at once
/// and answers the client's requests; without, it only filters them. A
/// `relay` socket is the BBS's own link to the caller, which it keeps for the
/// rest of the call: hanging up only lets go of it.
std::unique_ptr<CallerLine> open_socket_line(int fd, bool negotiate = true, bool relay = false);

/// The in-memory line of tests.
std::unique_ptr<CallerLine> open_memory_line(MemoryLine& line);

/// True when `fd` is an open socket.
bool is_socket_descriptor(int fd);
