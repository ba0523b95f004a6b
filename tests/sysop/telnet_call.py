"""A caller with a real telnet client (inetutils-telnet) reaches the door on
a socket of the door's own, as DOOR32.SYS hands it over, with no BBS in
front doing telnet: the door's negotiation puts the client into character
mode, so menu keys work without ENTER, and the client does not echo keys
locally. The listener binds 127.0.0.1 only."""
import os
import pty
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
sys.path.insert(0, os.path.dirname(__file__))
from tally.programs import SKIP, require  # noqa: E402
from terminal_reads import read_some  # noqa: E402


class Client:
    def __init__(self, port):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "ansi"
            os.execvp("telnet", ["telnet", "127.0.0.1", str(port)])
        self.out = b""

    def read_for(self, seconds):
        end = time.time() + seconds
        got = b""
        while time.time() < end:
            chunk = read_some(self.fd, 0.05)
            if chunk is None:
                break
            got += chunk
        self.out += got
        return got

    def wait_for(self, text, seconds=15):
        end = time.time() + seconds
        start = len(self.out)
        while time.time() < end:
            self.read_for(0.1)
            if text in self.out[start:] or text in self.out:
                return True
        return False

    def type(self, keys):
        os.write(self.fd, keys)

    def close(self):
        try:
            os.kill(self.pid, 9)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def main():
    door = require("tallybox")
    if not shutil.which("telnet"):
        print("SKIPPED: no telnet client (Debian inetutils-telnet)")
        return SKIP
    data = tempfile.mkdtemp(prefix="telnet-call-")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = Client(listener.getsockname()[1])
    listener.settimeout(15)
    conn, _ = listener.accept()
    listener.close()
    fd = conn.fileno()
    with open(os.path.join(data, "DOOR32.SYS"), "w") as f:
        f.write("2\r\n%d\r\n38400\r\nTest BBS\r\n1\r\nAnn Caller\r\nAnn\r\n10\r\n30\r\n1\r\n1\r\n"
                % fd)
    log = open(os.path.join(data, "door.err"), "wb")
    proc = subprocess.Popen([door, "-D" + data, "-S" + data], cwd=data, pass_fds=(fd,),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
    conn.close()  # the door holds the connection now
    problems = []
    try:
        if not client.wait_for(b"to continue."):
            problems.append("no banner")
        client.type(b"\r")
        if not client.wait_for(b"Please Select"):
            problems.append("ENTER at the banner did not reach the menu")
        client.read_for(0.5)
        # A key that is no command: the door ignores it, so only a client's
        # local echo could put it on the screen.
        client.type(b"Z")
        if b"Z" in client.read_for(1.0):
            problems.append("the client echoed a key locally")
        # A hot key, without ENTER.
        client.type(b"R")
        if not client.wait_for(b"View Results", 5) and not client.wait_for(b"to continue.", 1):
            problems.append("R without ENTER did nothing: the client is in line mode")
        client.type(b"\r")
        client.read_for(0.5)
        client.type(b"Q")
        try:
            code = proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            problems.append("Q without ENTER did not end the door")
            proc.kill()
            code = proc.wait()
        if code != 0:
            problems.append("door ended with errorlevel %d" % code)
        if not client.wait_for(b"Connection closed", 5):
            problems.append("the client was not told the connection closed")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        client.close()
    for p in problems:
        print("FAIL " + p)
    if problems:
        print("client saw: %r" % client.out[-2000:])
        return 1
    print("ok   hot keys and no local echo through a real telnet client")
    return 0


if __name__ == "__main__":
    sys.exit(main())
