#!/usr/bin/env python3
"""export_tree.py SOURCE DEST [REV]: the files of a source tree into DEST.

SOURCE is a checked-out tree (copied as it is unless REV is given) or a git
directory, bare or not (REV's files are written, HEAD by default). A
snapshot may lack some blobs, which `git archive` would stop at: those are
skipped and listed, and the count is printed last."""
import os
import shutil
import subprocess
import sys


def git_dir(path):
    for candidate in (path, os.path.join(path, '.git')):
        if os.path.isfile(os.path.join(candidate, 'HEAD')) and \
                os.path.isdir(os.path.join(candidate, 'objects')):
            return candidate
    return None


def export_git(gd, out, rev):
    listing = subprocess.run(['git', '--git-dir', gd, 'ls-tree', '-r', '-z', rev],
                             capture_output=True, check=True).stdout.split(b'\0')
    entries = []
    for entry in listing:
        if not entry:
            continue
        meta, path = entry.split(b'\t', 1)
        mode, kind, sha = meta.split()
        if kind == b'blob':
            entries.append((mode, sha, path))
    cat = subprocess.Popen(['git', '--git-dir', gd, 'cat-file', '--batch'],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    missing = 0
    for mode, sha, path in entries:
        cat.stdin.write(sha + b'\n')
        cat.stdin.flush()
        header = cat.stdout.readline().split()
        if header[1] == b'missing':
            missing += 1
            print('missing', path.decode(errors='replace'))
            continue
        data = cat.stdout.read(int(header[2]))
        cat.stdout.read(1)
        target = os.path.join(out.encode(), path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.lexists(target):
            os.remove(target)
        if mode == b'120000':
            os.symlink(data, target)
        else:
            with open(target, 'wb') as f:
                f.write(data)
            if mode == b'100755':
                os.chmod(target, 0o755)
    cat.stdin.close()
    cat.wait()
    print('missing', missing, 'of', len(entries))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    source, out = sys.argv[1], sys.argv[2]
    rev = sys.argv[3] if len(sys.argv) > 3 else 'HEAD'
    os.makedirs(out, exist_ok=True)
    gd = git_dir(source)
    checkout = gd != source and any(n != '.git' for n in os.listdir(source))
    if gd and (not checkout or rev != 'HEAD'):
        export_git(gd, out, rev)
    else:
        shutil.copytree(source, out, symlinks=True, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns('.git'))
        print('missing 0 (copied)')


main()
