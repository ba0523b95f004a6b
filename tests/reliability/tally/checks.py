"""Invariants of the data files that every scenario checks at its end."""
import os

from . import records


class Failures:
    """Collects broken invariants, so that one run reports all of them."""

    def __init__(self):
        self.items = []

    def check(self, ok, text):
        if not ok:
            self.items.append(text)
        return ok

    def __bool__(self):
        return bool(self.items)

    def report(self, title):
        if self.items:
            print(f"FAILED {title}: {len(self.items)} broken invariant(s)")
            for item in self.items[:40]:
                print("  -", item)
            if len(self.items) > 40:
                print(f"  ... and {len(self.items) - 40} more")
        return not self.items


def whole_files(data_dir, base, failures):
    """Both files hold whole records only."""
    for ext, size in ((".QST", records.BOOTH_SIZE), (".USR", records.VOTER_SIZE)):
        path = os.path.join(data_dir, base + ext)
        if os.path.exists(path):
            length = os.path.getsize(path)
            failures.check(length % size == 0,
                           f"{base}{ext} is {length} bytes, not a multiple of {size}")


def sound_booths(booths, failures):
    """Every record as the door keeps it: counts in range, totals that add up."""
    for n, b in enumerate(booths):
        failures.check(0 <= b.answer_count <= records.MAX_ANSWERS,
                       f"record {n}: answer_count {b.answer_count}")
        failures.check(b.total_votes == sum(b.votes),
                       f"record {n} ({b.question!r}): total {b.total_votes} != sum {sum(b.votes)}")
        failures.check(all(v >= 0 for v in b.votes), f"record {n}: negative votes {b.votes}")
        for flag in ("allow_add", "mandatory", "deleted"):
            failures.check(getattr(b, flag) in (0, 1), f"record {n}: {flag} = {getattr(b, flag)}")
    failures.check(len(booths) <= records.MAX_BOOTHS,
                   f"{len(booths)} booth records (limit {records.MAX_BOOTHS})")


def one_record_per_name(voters, failures):
    seen = {}
    for i, v in enumerate(voters):
        failures.check(v.name not in seen, f"voter {v.name!r} at {seen.get(v.name)} and {i}")
        seen[v.name] = i
    return seen


def votes_where_seen(after, seen, failures, what=""):
    """Every answer's count is the number of votes callers saw counted on it:
    `seen` holds (caller, question, answer text)."""
    for b in after:
        for k, answer in enumerate(b.answers):
            want = sum(1 for _, q, a in seen if q == b.question and a == answer)
            failures.check(b.votes[k] == want, f"{what}{b.question!r} {answer!r} has "
                           f"{b.votes[k]} votes, callers saw {want} counted")


def marks_where_seen(after, voters, names, seen, failures, what=""):
    """Each caller of `names` has one voter record, marked at exactly the
    positions the questions they saw counted have in `after`."""
    position = {b.question: n for n, b in enumerate(after)}
    index = one_record_per_name(voters, failures)
    for name in names:
        if not failures.check(name in index, f"{what}no voter record for {name}"):
            continue
        marks = {n for n, m in enumerate(voters[index[name]].voted) if m}
        want = {position[q] for who, q, _ in seen if who == name and q in position}
        failures.check(marks == want,
                       f"{what}{name} has marks at {sorted(marks)}, voted at {sorted(want)}")
