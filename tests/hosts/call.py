#!/usr/bin/python3
"""call.py PORT SCRIPT RECORD: one telnet call through a BBS, as a caller
with Debian's telnet client on an 80x25 terminal sees it (python3-pyte).
PORT may instead be a command line (a BBS's own configuration program),
which is then run on that terminal as the sysop runs it.

SCRIPT has one step a line:
  expect TEXT       wait (up to 30 s) until TEXT is on the screen
  send KEYS         type KEYS (Python escapes: \\r, \\x1b ...)
  sleep SECONDS
  while TEXT|KEYS   while TEXT is on the screen, type KEYS (at most 12 times)
  until TEXT|KEYS   until TEXT is on the screen, type KEYS every 3 s (12 times)
  choose TEXT       in a menu of a BBS's configuration program, move the
                    highlight down to the option that starts with TEXT and
                    open it (Enter)
  hangup            the caller drops the line (telnet is killed)
  closed            wait until the BBS closes the connection
  # ...             a comment
Every screen after each step and the raw bytes received go to RECORD.*.
Exit status 1 at the first step that fails, or when a BEL reached the
caller. The terminal is CP437 with TERM ansi; CALLER_CHARSET=utf-8 makes it
a UTF-8 terminal (TERM xterm) that shows and types UTF-8, as a Linux
console or xterm does."""
import fcntl
import os
import pty
import re
import shlex
import select
import signal
import struct
import sys
import termios
import time

import pyte

ROWS, COLS = 25, 80
UTF8 = os.environ.get('CALLER_CHARSET', 'cp437').lower().replace('_', '-') in ('utf-8', 'utf8')


def unescape(text):
    """A script's keys with \\r, \\b, \\t, \\n, \\xNN and \\\\ made the characters
    they name; every other letter stays as it is typed."""
    names = {'r': '\r', 'n': '\n', 't': '\t', 'b': '\b', '\\': '\\'}
    return re.sub(r'\\(x[0-9a-fA-F]{2}|.)',
                  lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == 'x'
                  and len(m.group(1)) == 3 else names.get(m.group(1), m.group(0)), text)


class Screen(pyte.Screen):
    """pyte's screen, taking the extra parameters some BBSes send with a
    cursor movement (ESC [ n ; m D) as a real terminal does: the first
    counts."""

    def cursor_up(self, count=None, *_):
        super().cursor_up(count)

    def cursor_down(self, count=None, *_):
        super().cursor_down(count)

    def cursor_forward(self, count=None, *_):
        super().cursor_forward(count)

    def cursor_back(self, count=None, *_):
        super().cursor_back(count)

    def cursor_to_column(self, column=None, *_):
        super().cursor_to_column(column)

    def cursor_to_line(self, line=None, *_):
        super().cursor_to_line(line)


class Caller:
    def __init__(self, port):
        argv = ['telnet', '127.0.0.1', port] if port.isdigit() else shlex.split(port)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ['TERM'] = 'xterm' if UTF8 else 'ansi'
            # A terminal's answers to the BBS's queries must not be echoed
            # or held for a whole line before telnet takes the terminal.
            mode = termios.tcgetattr(0)
            mode[3] &= ~(termios.ECHO | termios.ICANON)
            mode[6][termios.VMIN], mode[6][termios.VTIME] = 1, 0
            termios.tcsetattr(0, termios.TCSANOW, mode)
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLS, 0, 0))
        self.screen = Screen(COLS, ROWS)
        # A terminal answers cursor-position and device-status queries.
        self.screen.write_process_input = lambda reply: os.write(self.fd, reply.encode())
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b''
        self.open = True

    def pump(self, seconds):
        end = time.time() + seconds
        while self.open and time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b''
            if not data:
                self.open = False
                break
            self.raw += data
            # The terminal of an ANSI-BBS caller shows CP437.
            self.stream.feed(data if UTF8 else data.decode('cp437').encode('utf-8'))

    def text(self):
        return '\n'.join(line.rstrip() for line in self.screen.display)

    def expect(self, text, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.text():
                return True
            if not self.open:
                break
            self.pump(0.2)
        return text in self.text()

    def send(self, keys):
        # One write: an escape sequence must arrive whole. A CP437 terminal
        # types a script's letters as their CP437 bytes.
        os.write(self.fd, keys.encode('utf-8' if UTF8 else 'cp437'))
        self.pump(0.1)

    def chosen(self, text):
        """Whether the highlighted option of a menu starts with `text`: an
        option's row starts after the menu's mark, drawn on the menu's
        background, and the highlight bar alone gives the option's letters
        another one."""
        rows, shown = self.screen.buffer, self.screen.display

        # The background: a blank's foreground is whatever the program left.
        def look(y, x):
            cell = rows[y][x]
            return cell.bg, cell.reverse

        for y in range(ROWS):
            x = shown[y].find(text)
            if x < 1 or shown[y][x - 1] != '\u2502':
                continue
            if look(y, x + len(text) // 2) != look(y, x - 1):
                return True
        return False

    def choose(self, text):
        for _ in range(80):
            self.pump(0.3)
            if self.chosen(text):
                self.send('\r')
                return True
            self.send('\x1b[B')
        return False

    def hang_up(self):
        if self.pid:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.pid = 0
        self.open = False

    def closed(self, seconds=30):
        end = time.time() + seconds
        while self.open and time.time() < end:
            self.pump(0.2)
        return not self.open or 'Connection closed' in self.text()


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    port, script, record = sys.argv[1], sys.argv[2], sys.argv[3]
    caller = Caller(port)
    screens = open(record + '.screens', 'w', encoding='utf-8')
    failure = None
    try:
        for number, line in enumerate(open(script, encoding='utf-8'), 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            word, _, arg = line.partition(' ')
            ok = True
            if word == 'expect':
                ok = caller.expect(arg)
            elif word == 'send':
                caller.send(unescape(arg))
            elif word == 'sleep':
                caller.pump(float(arg))
            elif word == 'while':
                text, _, keys = arg.partition('|')
                keys = unescape(keys)
                for _ in range(12):
                    caller.pump(3)
                    if text not in caller.text():
                        break
                    caller.send(keys)
                ok = text not in caller.text()
            elif word == 'until':
                text, _, keys = arg.partition('|')
                keys = unescape(keys)
                for _ in range(12):
                    if caller.expect(text, 3):
                        break
                    caller.send(keys)
                ok = text in caller.text()
            elif word == 'choose':
                ok = caller.choose(arg)
            elif word == 'hangup':
                caller.hang_up()
            elif word == 'closed':
                ok = caller.closed()
            else:
                ok = False
            screens.write('--- %d: %s\n%s\n' % (number, line, caller.text()))
            if not ok:
                failure = 'step %d failed: %s' % (number, line)
                break
    finally:
        caller.hang_up()
        open(record + '.raw', 'wb').write(caller.raw)
    if failure is None and b'\x07' in caller.raw:
        failure = '%d BEL reached the caller' % caller.raw.count(b'\x07')
    if failure:
        print('FAIL ' + failure)
        print(caller.text())
        return 1
    return 0


sys.exit(main())
