"""Drop files as BBS packages on Linux write them for a door on standard I/O."""
import os


def door32_sys(directory, name, node, security=10, minutes=60, ansi=True, style="sbbs", handle=-1):
    """DOOR32.SYS for a door on standard input/output: comm type 0 (Synchronet)
    or 2 (ENiGMA) with the handle -1, LF line ends; or comm type 2 with the
    number of a socket the door inherits."""
    comm = "0" if style == "sbbs" else "2"
    lines = [comm, str(handle), "38400", "Test BBS 1.0", str(node), name, name, str(security),
             str(minutes), "1" if ansi else "0", str(node)]
    path = os.path.join(directory, "DOOR32.SYS" if style == "sbbs" else "door32.sys")
    with open(path, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp437"))
    return path


def door_sys(directory, name, node, security=10, minutes=60, ansi=True, sysop="The Sysop"):
    """A 52-line DOOR.SYS of the WildCat form, CR LF line ends."""
    lines = [""] * 52
    values = {
        1: "COM1:", 2: "38400", 3: "8", 4: str(node), 5: "38400", 6: "Y", 7: "N", 8: "Y",
        9: "Y", 10: name, 11: "Springfield", 12: "555-0100", 13: "555-0101", 14: "SECRET",
        15: str(security), 16: "12", 17: "12/20/26", 18: str(minutes * 60), 19: str(minutes),
        20: "GR" if ansi else "NG", 21: "25", 22: "N", 23: "1,2,3", 24: "1", 25: "12/31/99",
        26: str(node), 27: "Z", 28: "0", 29: "0", 30: "0", 31: "999999", 32: "01/01/70",
        33: "C:\\BBS\\MAIN", 34: "C:\\BBS\\GEN", 35: sysop, 36: name, 37: "00:00", 38: "Y",
        39: "N", 40: "Y", 41: "7", 42: "0", 43: "12/20/26", 44: "12:00", 45: "11:00",
        46: "32768", 47: "0", 48: "0", 49: "0", 50: "", 51: "1", 52: "0",
    }
    for k, v in values.items():
        lines[k - 1] = v
    path = os.path.join(directory, "DOOR.SYS")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp437"))
    return path
