"""Reading what a program writes on the master side of its pseudo-terminal."""
import os
import select
import time


def read_some(fd, timeout):
    """The bytes that arrive within `timeout` seconds: b"" when none came,
    None when the terminal has closed."""
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return b""
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        return None
    return chunk or None


def read_until_closed(fd, seconds, on_quiet=None):
    """Everything until the terminal closes or `seconds` pass; `on_quiet` is
    called whenever 0.3 s pass without output."""
    out = b""
    deadline = time.time() + seconds
    while time.time() < deadline:
        chunk = read_some(fd, 0.3)
        if chunk is None:
            break
        if not chunk and on_quiet:
            on_quiet()
        out += chunk
    return out
