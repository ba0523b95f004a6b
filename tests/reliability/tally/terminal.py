"""A program on a pseudo-terminal, read through a terminal emulator.

One Terminal per process; each is driven by one thread. Output is fed to a
pyte screen (what the caller sees) and to a plain transcript without escape
sequences (what the waits search).
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time

import pyte

# ANSI sequences, and the AVATAR colour (^V ^A attr) and repeat (^Y ch n) codes.
_ESCAPES = re.compile(r"\x1b(\[[0-9;?=<>]*[ -/]*[@-~]|[()][0-9A-Za-z]|[@-Z\\-_])|\x16\x01.|\x19..", re.S)


class Timeout(Exception):
    pass


class Exited(Exception):
    pass


class Terminal:
    def __init__(self, argv, cwd, env, rows=25, cols=80, encoding="cp437", stderr_path=None,
                 socket_pair=None):
        """On a pseudo-terminal; or, with `socket_pair` (ours, the program's),
        on a socket that the program finds by its number, with standard
        input and output on a terminal of their own (the sysop's side)."""
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        stderr = open(stderr_path, "wb") if stderr_path else slave
        passed = (socket_pair[1].fileno(),) if socket_pair else ()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=stderr, cwd=cwd,
                                     env=env, start_new_session=True, close_fds=True,
                                     pass_fds=passed)
        os.close(slave)
        if stderr_path:
            stderr.close()
        self.console_fd = None
        if socket_pair:
            socket_pair[1].close()
            self.console_fd = master
            self.sock = socket_pair[0]
            master = os.dup(self.sock.fileno())
        self.fd = master
        self.encoding = encoding
        self.raw = bytearray()
        self.text = ""       # everything received, decoded
        self.clean = ""      # the same without escape sequences
        self._cleaned = 0    # how far self.text has gone into self.clean
        self.mark = 0        # index into self.clean
        self.eof = False
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.Stream(self.screen)

    # --- reading -------------------------------------------------------------
    def _pump(self, timeout):
        if self.eof:
            return False
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.eof = True
            return False
        self.raw += data
        decoded = data.decode(self.encoding, errors="replace")
        self.stream.feed(decoded)
        self.text += decoded
        self._clean_more()
        return True

    def _clean_more(self):
        # Keep back a sequence that may still be cut off at the end.
        pending = self.text[self._cleaned:]
        hold = len(pending)
        for intro, longest in (("\x1b", 40), ("\x16", 3), ("\x19", 3)):
            i = pending.rfind(intro, max(0, len(pending) - longest))
            if i >= 0 and not _ESCAPES.match(pending, i) and len(pending) - i < longest:
                hold = min(hold, i)
        self.clean += _ESCAPES.sub("", pending[:hold])
        self._cleaned += hold

    def tail(self, count=400):
        return self.clean[-count:]

    def expect(self, wanted, timeout=30.0):
        """Waits until one of `wanted` (text or list of texts) appears after the
        mark; returns its index and moves the mark past it."""
        if isinstance(wanted, str):
            wanted = [wanted]
        deadline = time.monotonic() + timeout
        while True:
            hits = [(self.clean.find(w, self.mark), i) for i, w in enumerate(wanted)]
            hits = [h for h in hits if h[0] >= 0]
            if hits:
                at, index = min(hits)
                self.mark = at + len(wanted[index])
                return index
            left = deadline - time.monotonic()
            if self.eof:
                raise Exited(f"ended (status {self.wait(5)}) while waiting for {wanted!r}; "
                             f"last output: {self.tail()!r}")
            if left <= 0:
                raise Timeout(f"no {wanted!r} within {timeout:.0f} s; "
                              f"last output: {self.tail()!r}")
            self._pump(min(left, 0.5))

    def seen(self, text, start=0):
        return text in self.clean[start:]

    def drain(self, quiet=0.3):
        """Reads until the program has been silent for `quiet` seconds."""
        while self._pump(quiet):
            pass

    def row(self, n):
        return self.screen.display[n]

    def rows(self):
        return list(self.screen.display)

    # --- writing -------------------------------------------------------------
    def send(self, data):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    # --- process -------------------------------------------------------------
    def alive(self):
        return self.proc.poll() is None

    def wait(self, timeout=30.0):
        """Exit status, reading output meanwhile; None if still running."""
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            if not self._pump(0.1):
                time.sleep(0.02)
        return self.proc.poll()

    def kill(self, sig=signal.SIGKILL):
        try:
            os.killpg(self.proc.pid, sig)
        except ProcessLookupError:
            pass

    def close(self):
        if self.alive():
            self.kill()
            self.proc.wait(10)
        for fd in (self.fd, self.console_fd):
            try:
                if fd is not None:
                    os.close(fd)
            except OSError:
                pass
