"""Holding a data file as another program does: the share lock the programs
take on every open (an exclusive open-file-description lock on the whole
file), kept until release()."""
import fcntl
import os
import struct


class Holder:
    def __init__(self, path):
        """Raises OSError when the file is missing or held, or when another
        program renamed it away while the lock was being taken."""
        self.fd = os.open(path, os.O_RDWR)
        try:
            # struct flock: l_type, l_whence, l_start, l_len, l_pid
            lock = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
            fcntl.fcntl(self.fd, fcntl.F_OFD_SETLK, lock)
            if os.fstat(self.fd).st_ino != os.stat(path).st_ino:
                raise OSError("renamed while the lock was taken")
        except OSError:
            self.release()
            raise

    def release(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def drop_question(path, choose, min_live=1):
    """Marks one live question deleted, as the editor would: under the share
    lock. `choose(live positions)` picks it. Returns its question, or None
    when the file was held or too few questions are live."""
    from . import records
    try:
        h = Holder(path)
    except OSError:
        return None
    try:
        raw = os.pread(h.fd, 1 << 20, 0)
        current = [records.decode_booth(raw[i:i + records.BOOTH_SIZE])
                   for i in range(0, len(raw) - records.BOOTH_SIZE + 1, records.BOOTH_SIZE)]
        live = [n for n, b in enumerate(current) if not b.deleted]
        if len(live) < min_live:
            return None
        n = choose(live)
        current[n].deleted = 1
        os.pwrite(h.fd, current[n].encode(), n * records.BOOTH_SIZE)
        return current[n].question
    finally:
        h.release()
