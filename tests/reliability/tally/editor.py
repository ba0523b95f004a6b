"""tallyedit on a pseudo-terminal: started on a booth file, it holds the file
for as long as it runs; started without one, it shows its database chooser."""
import os

from .terminal import Terminal

F9 = "\x1b[20~"
F10 = "\x1b[21~"


class Editor(Terminal):
    def __init__(self, tallyedit, directory, booth_file):
        env = {k: v for k, v in os.environ.items()}
        env["TERM"] = "xterm"
        argv = [tallyedit] + ([booth_file] if booth_file is not None else [])
        super().__init__(argv, cwd=directory, env=env, encoding="utf-8")

    def wait_browsing(self, timeout=30):
        self.expect("F1-HELP", timeout)

    def leave(self, timeout=30):
        """F10 in the browse screen. On a file without records the editor
        starts in the new-record input: its sixteen fields are passed with
        Enter and the record is abandoned with F9 first."""
        self.drain(0.2)
        if self.seen("NO RECORD FOUND"):
            # Two seconds of notices come before the template.
            self.expect("NEW RECORD INPUT", 10)
            self.drain(0.2)
        if any("NEW RECORD INPUT" in row for row in self.rows()):
            self.send("\r" * 16)
            self.drain(0.3)
            self.send(F9)
            self.drain(0.3)
        self.send(F10)
        return self.wait(timeout)
