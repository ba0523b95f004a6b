"""Holding a data file as another program does: the share lock the programs
take on every open (an exclusive open-file-description lock on the whole
file), kept until release()."""
import fcntl
import os
import struct


class Holder:
    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR)
        # struct flock: l_type, l_whence, l_start, l_len, l_pid
        lock = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        fcntl.fcntl(self.fd, fcntl.F_OFD_SETLK, lock)

    def release(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
