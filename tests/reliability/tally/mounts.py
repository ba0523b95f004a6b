"""Small file systems for the disk faults: a tmpfs of a given size (a disk
that fills up) and a read-only bind mount. Both need root and mount(8); a
scenario skips its disk cases when they are not available."""
import errno
import os
import subprocess


def _mount(*args):
    return subprocess.run(["mount", *args], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def tmpfs(path, size_kb):
    os.makedirs(path, exist_ok=True)
    return _mount("-t", "tmpfs", "-o", f"size={size_kb}k", "tmpfs", path)


def read_only_view(source, path):
    os.makedirs(path, exist_ok=True)
    if not _mount("--bind", source, path):
        return False
    if not _mount("-o", "remount,ro,bind", path):
        unmount(path)
        return False
    return True


def unmount(path):
    subprocess.run(["umount", "-l", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fill(directory, name="FILLER.BIN"):
    """Writes a file until the file system is full; returns its size."""
    path = os.path.join(directory, name)
    size = 0
    with open(path, "wb", buffering=0) as f:
        for chunk in (65536, 4096, 512, 1):
            block = b"\xaa" * chunk
            while True:
                try:
                    written = f.write(block)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise
                    break
                size += written or 0
                if not written:
                    break
    return size


def free(directory, name="FILLER.BIN"):
    os.remove(os.path.join(directory, name))
