"""Where the built programs are, and how a scenario says it cannot run."""
import os
import sys

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests

_here = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(_here, "..", "..", ".."))


def bin_dir():
    if os.environ.get("TALLY_BIN_DIR"):
        return os.environ["TALLY_BIN_DIR"]
    return os.path.join(REPO, "build", "bin")


def program(name):
    path = os.path.join(bin_dir(), name)
    return path if os.access(path, os.X_OK) else None


def require(*names):
    """The paths of the named programs; skips the scenario when one is missing."""
    paths = [program(n) for n in names]
    missing = [n for n, p in zip(names, paths) if p is None]
    if missing:
        print(f"SKIPPED: not built in {bin_dir()}: {', '.join(missing)}")
        sys.exit(SKIP)
    return paths if len(paths) > 1 else paths[0]
