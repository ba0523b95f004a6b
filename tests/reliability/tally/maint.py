"""tallymaint runs: plain, or killed at a chosen moment."""
import os
import signal
import subprocess
import time


def maint_env(data_dir):
    env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally")}
    env["TALLY"] = data_dir
    env["TERM"] = "dumb"
    return env


def run(tallymaint, data_dir, *args, timeout=120):
    """(exit code, output) of one whole run."""
    p = subprocess.run([tallymaint, *args], cwd=data_dir, env=maint_env(data_dir),
                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                       timeout=timeout)
    return p.returncode, p.stdout.decode("cp437", errors="replace")


def run_killed(tallymaint, data_dir, delay, *args):
    """Starts a run and sends SIGKILL after `delay` seconds. True when the
    kill came before the program ended on its own."""
    p = subprocess.Popen([tallymaint, *args], cwd=data_dir, env=maint_env(data_dir),
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(delay)
    killed = p.poll() is None
    if killed:
        p.send_signal(signal.SIGKILL)
    p.wait(30)
    return killed and p.returncode == -signal.SIGKILL
