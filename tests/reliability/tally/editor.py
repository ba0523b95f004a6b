"""tallyedit on a pseudo-terminal: started on a booth file, it holds the file
for as long as it runs."""
import os

from .terminal import Terminal

F10 = "\x1b[21~"


class Editor(Terminal):
    def __init__(self, tallyedit, directory, booth_file):
        env = {k: v for k, v in os.environ.items()}
        env["TERM"] = "xterm"
        super().__init__([tallyedit, booth_file], cwd=directory, env=env, encoding="utf-8")

    def wait_browsing(self, timeout=30):
        self.expect("F1-HELP", timeout)

    def leave(self, timeout=30):
        self.send(F10)
        return self.wait(timeout)
