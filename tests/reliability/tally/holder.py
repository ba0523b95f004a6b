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
