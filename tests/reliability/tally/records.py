"""The booth and voter files, read and written byte by byte.

Booth file: 613-byte records, no header. Voter file: 236-byte records. All
integers little-endian. Written here independently of the programs' own codecs,
so that a fault in those cannot hide itself in the check.
"""
import struct
from dataclasses import dataclass, field

BOOTH_SIZE = 613
VOTER_SIZE = 236
MAX_BOOTHS = 200
MAX_ANSWERS = 15


def _text(raw):
    end = raw.find(b"\0")
    return (raw if end < 0 else raw[:end]).decode("cp437")


def _field(text, size):
    data = text.encode("cp437")[: size - 1]
    return data + b"\0" * (size - len(data))


@dataclass
class Booth:
    question: str
    answers: list
    votes: list = None
    total_votes: int = None
    allow_add: int = 1
    mandatory: int = 0
    deleted: int = 0
    creator: str = "SYSOP"
    created: int = 800000000
    answer_count: int = None  # the stored count (may be out of range in a damaged file)

    def __post_init__(self):
        if self.votes is None:
            self.votes = [0] * len(self.answers)
        if self.total_votes is None:
            self.total_votes = sum(self.votes)
        if self.answer_count is None:
            self.answer_count = len(self.answers)

    def encode(self):
        out = _field(self.question, 71)
        for k in range(MAX_ANSWERS):
            out += _field(self.answers[k] if k < len(self.answers) else "", 31)
        votes = list(self.votes) + [0] * (MAX_ANSWERS - len(self.votes))
        out += struct.pack("<h15hh", self.answer_count, *votes, self.total_votes)
        out += bytes([self.allow_add, self.mandatory, self.deleted])
        out += _field(self.creator, 36) + struct.pack("<I", self.created & 0xFFFFFFFF)
        assert len(out) == BOOTH_SIZE
        return out


def decode_booth(raw):
    assert len(raw) == BOOTH_SIZE
    count = struct.unpack_from("<h", raw, 536)[0]
    used = max(0, min(count, MAX_ANSWERS))
    answers = [_text(raw[71 + 31 * k : 71 + 31 * (k + 1)]) for k in range(MAX_ANSWERS)]
    votes = list(struct.unpack_from("<15h", raw, 538))
    return Booth(
        question=_text(raw[0:71]),
        answers=answers[:used],
        votes=votes[:used],
        total_votes=struct.unpack_from("<h", raw, 568)[0],
        allow_add=raw[570],
        mandatory=raw[571],
        deleted=raw[572],
        creator=_text(raw[573:609]),
        created=struct.unpack_from("<I", raw, 609)[0],
        answer_count=count,
    )


@dataclass
class Voter:
    name: str
    voted: list = field(default_factory=lambda: [0] * MAX_BOOTHS)

    def encode(self):
        return _field(self.name, 36) + bytes(self.voted)


def decode_voter(raw):
    assert len(raw) == VOTER_SIZE
    return Voter(_text(raw[:36]), list(raw[36:]))


def read_records(path, size, decode):
    """(records, trailing byte count); a missing file has no records."""
    try:
        data = open(path, "rb").read()
    except FileNotFoundError:
        return [], 0
    whole = len(data) // size
    return [decode(data[i * size : (i + 1) * size]) for i in range(whole)], len(data) % size


def read_booths(path):
    return read_records(path, BOOTH_SIZE, decode_booth)


def read_voters(path):
    return read_records(path, VOTER_SIZE, decode_voter)


def write_booths(path, booths):
    with open(path, "wb") as f:
        for b in booths:
            f.write(b.encode())


def write_voters(path, voters):
    with open(path, "wb") as f:
        for v in voters:
            f.write(v.encode())
