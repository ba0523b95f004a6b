"""A caller on one node of the door, and what a caller does there.

Each node has its own directory (its start directory, where its drop file
lies, as a BBS's node directory) and its own node number; all nodes share
the data directory given by the environment variable TALLY.
"""
import os
import re
import socket

from . import dropfiles
from .terminal import Terminal, Timeout

ENTER_PROMPT = "Press [ENTER] to continue."
MENU_PROMPT = "Please Select"
CHOOSER_PROMPT = "Choose a question or"
ALL_VOTED = "You have voted on all the questions."
NO_QUESTIONS = "No questions have been created so far."
VOTE_PROMPT = "Enter answer number"
RESULTS_END = "Press Enter"  # in the bottom border of the boxed results
NOBODY_VOTED = "Nobody has voted on this question yet."
UNABLE = "Unable to"
SAVE_PROMPT = "Do you wish to save this new question?"
OWN_OPTIONS = "Should voters be able to add their own options?"
REQUIRED_VOTE = "Is the voters required to vote on this question?"
LIMIT = "Cannot add another question, Tallybox is limisted to 200 questions."
MAX_ANSWERS = "Sorry, this question already has the maximum number of answers."
INVALID = "That is not a valid response."


def door_env(data_dir, extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("TALLY", "tally", "TASK")}
    env["TALLY"] = data_dir
    env["TERM"] = "ansi"
    env.update(extra or {})
    return env


def _tcp_pair():
    """Both ends of a loopback TCP connection, as a telnet server has them."""
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    ours = socket.create_connection(server.getsockname())
    theirs, _ = server.accept()
    server.close()
    theirs.set_inheritable(True)
    return ours, theirs


class Door(Terminal):
    def __init__(self, tallybox, work, node, name, data_dir, drop="door32", args=(), env=None,
                 security=10, minutes=60, sysop="The Sysop", line="pty"):
        """`drop` is "door32", "doorsys" or None (the caller writes its own
        drop file into the node directory first). `line` "socket" hands the
        door a TCP socket through DOOR32.SYS, carrying raw telnet."""
        self.node, self.name = node, name
        self.dir = os.path.join(work, f"node{node}")
        os.makedirs(self.dir, exist_ok=True)
        for old in os.listdir(self.dir):
            if old.upper() in ("DOOR32.SYS", "DOOR.SYS"):
                os.remove(os.path.join(self.dir, old))
        pair = None
        if line == "socket":
            pair = _tcp_pair()
            dropfiles.door32_sys(self.dir, name, node, security, minutes, style="enigma",
                                 handle=pair[1].fileno())
        elif drop == "door32":
            dropfiles.door32_sys(self.dir, name, node, security, minutes,
                                 style="sbbs" if node % 2 else "enigma")
        elif drop == "doorsys":
            dropfiles.door_sys(self.dir, name, node, security, minutes, sysop=sysop)
        super().__init__([tallybox, *args], cwd=self.dir, env=env or door_env(data_dir),
                         stderr_path=os.path.join(self.dir, "console.txt"), socket_pair=pair)

    def console_text(self):
        """What the door wrote to the kit's sysop console (standard error)."""
        try:
            with open(os.path.join(self.dir, "console.txt"), "rb") as console:
                return console.read().decode("cp437", "replace")
        except FileNotFoundError:
            return ""

    # --- start and end -------------------------------------------------------
    def enter(self, timeout=30):
        """From start-up to the main menu."""
        self.expect(ENTER_PROMPT, timeout)
        self.send("\r")
        self.expect(MENU_PROMPT, timeout)

    def quit(self, timeout=30):
        """Q in the main menu; returns the errorlevel. The menu drops keys
        typed ahead while it draws itself, so a Q that came too early is
        pressed again."""
        status = None
        for _ in range(max(1, int(timeout // 5))):
            self.send("Q")
            status = self.wait(5)
            if status is not None:
                break
        if status is None:
            raise Timeout(f"node {self.node} still running after Q; last output {self.tail()!r}")
        return status

    # --- screens ---------------------------------------------------------------
    def voting_question(self):
        """The question of the voting screen (boxed layout, row 4)."""
        row = self.row(3)
        m = re.match(r"\s*║ ?(.*?)\s*║", row)
        return m.group(1) if m else row.strip()

    def voting_answers(self):
        answers = []
        for row in self.rows()[5:22]:
            m = re.match(r"\s*║\s+(\d\d)\.\s+(.*?)\s*║", row)
            if m:
                answers.append(m.group(2))
        return answers

    def acknowledge(self, timeout=60):
        """A refusal or message: waits for the ENTER prompt and presses ENTER."""
        self.expect(ENTER_PROMPT, timeout)
        self.send("\r")

    # --- commands --------------------------------------------------------------
    def vote_all(self, choose, timeout=60, on_vote=None):
        """V, then votes on every question offered until none is left.
        `choose(question, answers)` gives "3" (an answer number) or ("A", text).
        Returns the list of (question, answer text, outcome, own) where own
        tells an answer of the caller's own, and outcome is
        "counted", "full" (the answers had run out) or the refusal text.
        Ends back in the main menu."""
        done = []
        self.send("V")
        listed = False
        while True:
            i = 0 if listed else self.expect([CHOOSER_PROMPT, ALL_VOTED, NO_QUESTIONS, UNABLE],
                                             timeout)
            listed = False
            if i == 1 or i == 2:
                self.acknowledge(timeout)
                break
            if i == 3:
                self.acknowledge(timeout)
                done.append((None, None, "unable", False))
                break
            self.drain(0.05)
            self.send("1")
            if self.expect([VOTE_PROMPT, UNABLE], timeout) == 1:
                # read_booth failed (another program moved or held the file).
                self.acknowledge(timeout)
                done.append((None, None, "read booth", False))
                break
            self.expect(":", timeout)
            self.drain(0.05)
            question, answers = self.voting_question(), self.voting_answers()
            choice = choose(question, answers)
            if isinstance(choice, tuple):
                self.send("A\r")
                self.expect("Please enter your new answer:", timeout)
                self.send(choice[1] + "\r")
            else:
                self.send(str(choice) + "\r")
            outcome = self._after_vote(timeout)
            text = choice[1] if isinstance(choice, tuple) else answers[int(choice) - 1]
            done.append((question, text, outcome, isinstance(choice, tuple)))
            if on_vote:
                on_vote(question, text, outcome)
            if outcome == "listed again":
                # The records moved under the voting screen: nothing was
                # counted, and the door shows the list again.
                listed = True
                continue
            if outcome != "counted":
                break
        self.expect(MENU_PROMPT, timeout)
        return done

    def _after_vote(self, timeout):
        i = self.expect([RESULTS_END, MAX_ANSWERS, "Unable to access the question file.",
                         "Unable to read from question file.", "Unable to write question to file.",
                         "Unable to access the user file.", "Unable to write to user file.",
                         INVALID, CHOOSER_PROMPT, ALL_VOTED], timeout)
        if i == 0:
            self.send("\r")
            return "counted"
        if i == 8:
            return "listed again"
        if i == 9:
            # A RESTORE put back a voter file that marks the caller for this
            # question: nothing counted, and nothing left to vote on.
            self.acknowledge(timeout)
            return "marked meanwhile"
        self.acknowledge(timeout)
        if i == 7:
            raise AssertionError(f"node {self.node}: a valid choice was refused")
        return "full" if i == 1 else ["", "", "open booth", "read booth", "write booth",
                                      "open voter", "write voter"][i]

    def add_question(self, question, answers, allow_add=True, mandatory=None, timeout=60):
        """A, types a question with its answers and saves it. Returns "saved",
        "limit" or the refusal text. Ends back in the main menu."""
        self.send("A")
        self.expect("Enter Your Question", timeout)
        self.send(question + "\r")
        self.expect("Enter Possible Answers", timeout)
        for a in answers:
            self.send(a + "\r")
        if len(answers) < 15:
            self.send("\r")
        self.expect(OWN_OPTIONS, timeout)
        self.send("Y" if allow_add else "N")
        if mandatory is not None:
            self.expect(REQUIRED_VOTE, timeout)
            self.send("Y" if mandatory else "N")
        self.expect(SAVE_PROMPT, timeout)
        self.send("Y")
        i = self.expect([MENU_PROMPT, LIMIT, UNABLE], timeout)
        if i == 0:
            return "saved"
        self.acknowledge(timeout)
        self.expect(MENU_PROMPT, timeout)
        return "limit" if i == 1 else "unable"
