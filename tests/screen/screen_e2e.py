#!/usr/bin/python3
"""Runs screen_demo on a pseudo-terminal and reads its screen through pyte.

Usage: screen_e2e.py SCREEN_DEMO CASE
Prints what went wrong and exits 1 on a failure, 0 when the case holds.
Waits poll for a condition up to a deadline; nothing here measures speed.
"""
import atexit
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import tempfile
import termios
import time

import pyte

# Only against a hang: a sanitizer build on a loaded machine can be slow.
DEADLINE = 60.0


def run_as_job(program, argv, env, log):
    """In the pseudo-terminal's first process: runs the program the way a
    shell with job control runs a job, in a process group of its own that
    owns the terminal, so a stop signal really stops it (a session leader's
    group is orphaned, and the system would not stop it). While it is
    stopped the terminal is taken back, as a shell does, until LOG.continue
    appears. Ends with the program's exit status."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    job = os.fork()
    if job == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpgrp())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execve(program, argv, env)
    while True:
        _, status = os.waitpid(job, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            os._exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128)
        os.tcsetpgrp(0, os.getpgrp())
        with open(log + ".stopped", "w"):
            pass
        while not os.path.exists(log + ".continue"):
            time.sleep(0.02)
        os.unlink(log + ".continue")
        os.tcsetpgrp(0, job)
        os.killpg(job, signal.SIGCONT)


class Demo:
    def __init__(self, program, term="xterm-256color", as_job=False):
        self.log = tempfile.NamedTemporaryFile(delete=False).name
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.ByteStream(self.screen)
        pid, fd = pty.fork()
        if pid == 0:
            # The size is set before the program starts: set from outside, a
            # SIGWINCH could come before the program listens for it.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
            if as_job:
                run_as_job(program, [program, self.log], env, self.log)
            os.execve(program, [program, self.log], env)
        self.pid, self.fd = pid, fd
        atexit.register(lambda: os.path.exists(self.log) and os.unlink(self.log))
        self.status = None
        self.received = 0
        self.wait_log(lambda lines: "ready" in lines)

    def pump(self, seconds=0.05):
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return
            r, _, _ = select.select([self.fd], [], [], left)
            if not r:
                return
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.received += len(data)
            self.stream.feed(data)

    def drain(self):
        """Reads what the ended program wrote, up to the end of the
        terminal (EIO once the last holder of its other side is gone)."""
        end = time.time() + DEADLINE
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.received += len(data)
            self.stream.feed(data)

    def log_lines(self):
        with open(self.log) as f:
            return f.read().split("\n")

    def wait(self, condition, what):
        end = time.time() + DEADLINE
        while time.time() < end:
            self.pump()
            if condition():
                return
        fail("timed out waiting for " + what + "\n" + "\n".join(self.screen.display))

    def wait_log(self, condition):
        self.wait(lambda: condition(self.log_lines()), "the key log")

    def keys(self, data, expect_lines):
        """Sends bytes and waits until the log holds `expect_lines` more lines."""
        before = len([line for line in self.log_lines() if line])
        os.write(self.fd, data)
        self.wait_log(lambda lines: len([line for line in lines if line]) >= before + expect_lines)
        return [line for line in self.log_lines() if line][before:]

    def wait_exit(self):
        end = time.time() + DEADLINE
        while time.time() < end:
            self.pump()
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                self.drain()
                return status
        fail("the demo did not end")

    def row(self, y):
        return self.screen.display[y - 1]

    def cell(self, x, y):
        return self.screen.buffer[y - 1][x - 1]

    def modes_restored(self):
        # The master side reports the pseudo-terminal's modes on Linux.
        lflag = termios.tcgetattr(self.fd)[3]
        return bool(lflag & termios.ECHO) and bool(lflag & termios.ICANON) \
            and bool(lflag & termios.ISIG)


failures = []


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        failures.append(message)


def case_draw(program, term="xterm-256color"):
    d = Demo(program, term)
    d.wait(lambda: "Keys:" in d.row(20), "the first frame")
    check(d.row(1).startswith(" Screen demo "), "header: %r" % d.row(1))
    check(d.cell(1, 1).bg == "cyan" and d.cell(80, 1).bg == "cyan", "header band cyan")
    head = d.cell(2, 1)
    check(head.fg == "brown" and head.bold, "yellow is bright brown: %r" % (head,))
    check(d.row(5)[9:24] == "\u2554" + "\u2550" * 13 + "\u2557", "top frame: %r" % d.row(5))
    check(d.row(7)[9:24] == "\u2551 Invalid Key \u2551", "middle: %r" % d.row(7))
    check(d.row(9)[9:24] == "\u255a" + "\u2550" * 13 + "\u255d", "bottom: %r" % d.row(9))
    frame = d.cell(10, 5)
    check(frame.fg == "cyan" and frame.bold and frame.bg == "default" or frame.bg == "black",
          "frame light cyan on black: %r" % (frame,))
    check(d.cell(12, 7).fg == "white" and d.cell(12, 7).bold, "white text")
    blink = d.cell(40, 5)
    # Older pyte has no blink attribute; where it has one, it must be set.
    check(d.row(5)[39:44] == "BLINK" and blink.fg == "red" and blink.bold
          and getattr(blink, "blink", True),
          "blinking light red: %r" % (blink,))
    # An 11-column window that took four rows of text has scrolled once.
    check([d.row(y)[39:50] for y in (12, 13, 14)] == ["lmnopqrstuv", "wxyz0123456", "789        "],
          "window scroll: %r" % [d.row(y)[39:50] for y in (12, 13, 14)])
    check(d.cell(49, 14).bg == "blue", "scrolled-in row keeps the window's colour")
    check(not d.screen.cursor.hidden, "cursor shown")
    # Only what changed is sent: a key changes one short row.
    d.pump(0.2)
    first_frame = d.received
    d.keys(b"a", 1)
    d.wait(lambda: d.row(21).startswith("plain"), "the key's row")
    d.pump(0.2)
    check(d.received - first_frame < 100,
          "one changed row took %d bytes (first frame %d)"
          % (d.received - first_frame, first_frame))
    d.keys(b"h", 1)
    d.wait(lambda: d.screen.cursor.hidden, "the cursor to hide")
    d.keys(b"u", 1)
    d.wait(lambda: not d.screen.cursor.hidden, "the cursor to show")
    d.keys(b"q", 1)
    d.wait_exit()
    check(os.WIFEXITED(d.status) and os.WEXITSTATUS(d.status) == 0, "exit 0")
    check(d.modes_restored(), "terminal modes restored")
    check(not d.screen.cursor.hidden, "cursor shown at the end")


# Each row: bytes the terminal sends, the log lines they must give.
KEY_CASES = [
    (b"\x1bOP", ["00 3b"], "F1 (terminfo)"),
    (b"\x1bOR", ["00 3d"], "F3"),
    (b"\x1b[20~", ["00 43"], "F9"),
    (b"\x1b[21~", ["00 44"], "F10"),
    (b"\x1b[11~", ["00 3b"], "rxvt F1 (table)"),
    (b"\x1bOA\x1b[A", ["00 48", "00 48"], "Up in both keypad modes"),
    (b"\x1bOB\x1bOC\x1bOD", ["00 50", "00 4d", "00 4b"], "Down Right Left"),
    (b"\x1bOH\x1b[1~\x1b[7~", ["00 47"] * 3, "Home: xterm, VT220, rxvt"),
    (b"\x1bOF\x1b[4~\x1b[8~", ["00 4f"] * 3, "End: xterm, VT220, rxvt"),
    (b"\x1b[5~\x1b[6~", ["00 49", "00 51"], "PgUp PgDn"),
    (b"\x1b[2~\x1b[3~", ["00 52", "00 53"], "Ins Del"),
    (b"\x1b[1;5D\x1b[1;5C", ["00 73", "00 74"], "Ctrl-Left Ctrl-Right"),
    (b"\x1b[1;5F\x1b[1;5H", ["00 75", "00 77"], "Ctrl-End Ctrl-Home"),
    (b"\x1bOd\x1bOc", ["00 73", "00 74"], "rxvt Ctrl-Left Ctrl-Right"),
    (b"\x1b[99;9~a", ["61"], "an unknown sequence is dropped whole"),
    (b"\x1bz", ["1b", "7a"], "Alt-z: ESC, then z"),
    (b"\r\x7f\x08\x03", ["0d", "08", "08", "03"], "Enter, both Backspaces, Ctrl-C"),
    (b"GKMOw", ["47", "4b", "4d", "4f", "77"], "letters equal to scan codes stay plain"),
    ("\u00e9\u2591".encode(), ["82", "b0"], "UTF-8 typed to CP437"),
]


def case_keys(program, term="xterm-256color"):
    d = Demo(program, term)
    for data, want, name in KEY_CASES:
        got = d.keys(data, len(want))
        check(got == want, "%s: got %r, want %r" % (name, got, want))
    # A lone ESC is a key once the escape wait is over.
    got = d.keys(b"\x1b", 1)
    check(got == ["1b"], "lone ESC: %r" % got)
    d.keys(b"q", 1)
    d.wait_exit()


def case_line(program):
    d = Demo(program)
    d.keys(b"l", 1)
    d.wait(lambda: d.row(22).startswith("Select > "), "the prompt")
    got = d.keys(b"12x\x7f3456\r", 1)
    check(got == ["line:12345"], "line with erase, cut at 5: %r" % got)
    # The echo left before the line was logged; it may still be on its way.
    d.wait(lambda: d.row(22).startswith("Select > 12345 "), "the echo")
    check(d.cell(10, 22).fg == "cyan", "echo in the prompt's colour")
    got = d.keys(b"\x1bOP", 1)
    check(got == ["00 3b"], "keys decode again after the line: %r" % got)
    d.keys(b"q", 1)
    d.wait_exit()
    check(d.modes_restored(), "modes after a line")


def case_exit_call(program):
    d = Demo(program)
    d.keys(b"h", 1)
    d.wait(lambda: d.screen.cursor.hidden, "the cursor to hide")
    d.keys(b"x", 1)
    d.wait_exit()
    check(os.WIFEXITED(d.status) and os.WEXITSTATUS(d.status) == 3, "exit(3) passes its code")
    check(d.modes_restored(), "modes restored after exit()")
    check(not d.screen.cursor.hidden, "cursor shown after exit()")


def case_ctrl_c_at_line(program):
    # The interrupt key at a line is reported to the program, which goes on.
    d = Demo(program)
    for typed, want in [(b"\x03", "interrupted:"), (b"ab\x03", "interrupted:ab"),
                        (b"\x1c", "interrupted:")]:
        d.keys(b"l", 1)
        d.wait(lambda: d.row(22).startswith("Select > "), "the prompt")
        got = d.keys(typed, 1)
        check(got == [want], "%r at the line: %r" % (typed, got))
    got = d.keys(b"\x03", 1)
    check(got == ["03"], "Ctrl-C outside a line is the key 3: %r" % got)
    d.keys(b"q", 1)
    d.wait_exit()
    check(os.WIFEXITED(d.status) and os.WEXITSTATUS(d.status) == 0,
          "the program ends its own way: status %r" % d.status)
    check(d.modes_restored(), "modes restored after an interrupted line")


def case_signal(program, sig, at_line):
    d = Demo(program)
    d.keys(b"h", 1)
    d.wait(lambda: d.screen.cursor.hidden, "the cursor to hide")
    if at_line:
        d.keys(b"l", 1)
        d.wait(lambda: d.row(22).startswith("Select > "), "the prompt")
    os.kill(d.pid, sig)
    d.wait_exit()
    check(os.WIFSIGNALED(d.status) and os.WTERMSIG(d.status) == sig,
          "dies of signal %d: status %r" % (sig, d.status))
    check(d.modes_restored(), "modes restored after signal %d" % sig)
    check(not d.screen.cursor.hidden, "cursor shown after signal %d" % sig)


def case_stop_and_continue(program):
    # A stop from outside (kill -TSTP; in raw mode Ctrl-Z is only a key):
    # the terminal is the shell's as it was while the program is stopped,
    # and the program's again once it goes on.
    d = Demo(program, as_job=True)
    d.wait(lambda: "Keys:" in d.row(20), "the first frame")
    check(not d.modes_restored(), "raw modes while running")
    os.killpg(os.tcgetpgrp(d.fd), signal.SIGTSTP)
    d.wait(lambda: os.path.exists(d.log + ".stopped"), "the program to stop")
    check(d.modes_restored(), "modes restored while stopped")
    with open(d.log + ".continue", "w"):
        pass
    d.wait(lambda: not d.modes_restored(), "raw modes again after SIGCONT")
    got = d.keys(b"\x1bOP", 1)
    check(got == ["00 3b"], "keys decode after the stop: %r" % got)
    d.keys(b"q", 1)
    d.wait_exit()
    check(os.WIFEXITED(d.status) and os.WEXITSTATUS(d.status) == 0, "exit 0: %r" % d.status)
    check(d.modes_restored(), "modes restored at the end")
    os.unlink(d.log + ".stopped")


CASES = {
    "draw": case_draw,
    "draw_8_colours": lambda p: case_draw(p, "xterm"),
    "keys": case_keys,
    # screen's description names no Ctrl-cursor keys: the table supplies them.
    "keys_screen": lambda p: case_keys(p, "screen"),
    "line": case_line,
    "exit": case_exit_call,
    "sigterm": lambda p: case_signal(p, signal.SIGTERM, False),
    "sighup": lambda p: case_signal(p, signal.SIGHUP, False),
    "sigint_at_line": lambda p: case_signal(p, signal.SIGINT, True),
    "ctrl_c_at_line": case_ctrl_c_at_line,
    "stop_and_continue": case_stop_and_continue,
}

if __name__ == "__main__":
    CASES[sys.argv[2]](sys.argv[1])
    for f in failures:
        print("FAIL: " + f)
    sys.exit(1 if failures else 0)
