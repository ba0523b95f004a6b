"""The exchange file of tallynet, read and written again, so that a test can
forge what a dishonest link would send: the entries' bytes change, the
checksum is made right again, the signatures stay as they were."""
import struct
import zlib

MAGIC = b"TALLYNET"


class Reader:
    def __init__(self, data, at):
        self.data, self.at = data, at

    def take(self, n):
        b = self.data[self.at:self.at + n]
        self.at += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def text(self):
        return self.take(self.u8()).decode("cp437")


def _address(r):
    zone, net, node, point = r.u16(), r.u16(), r.u16(), r.u16()
    return f"{zone}:{net}/{node}" + (f".{point}" if point else "") + "@" + r.text()


def entries(data):
    """[(system, origin#serial, offset of the counts, number of counts, total offset)]"""
    assert data[:8] == MAGIC
    r = Reader(data, 10)
    r.text(), r.text(), _address(r), _address(r), r.u64()  # sender, receiver, time
    r.u32(), r.u8(), r.u64(), r.u64(), r.u64()  # incarnation, flags, the marks of changes
    found = []
    for _ in range(r.u32()):
        origin = _address(r)
        serial = r.u64()
        system = _address(r)
        r.u64()
        flags = r.u8()
        n = r.u8()
        counts_at = r.at
        r.take(4 * n)
        total_at = r.at
        r.u32()
        if flags & 4:  # the creation time of the signer's record
            r.u32()
        if flags & 8:  # the last serial of a range its origin gave up
            r.u64()
        if flags & 2:
            r.text()
            for _ in range(r.u8()):
                r.text()
            r.text(), r.u32(), r.u8(), r.u8()
        r.take(64)
        found.append((system, f"{origin}#{serial >> 32:08x}-{serial & 0xFFFFFFFF}", counts_at, n,
                      total_at))
    return found


def with_checksum(body):
    body = bytes(body[:-4])
    return body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF)


def forge_counts(data, system, add):
    """`data` with `add` more votes on the first answer of every entry of
    `system`, checksum made right again."""
    out = bytearray(data)
    for who, _, counts_at, n, total_at in entries(data):
        if who == system and n:
            c = struct.unpack_from("<I", out, counts_at)[0]
            struct.pack_into("<I", out, counts_at, c + add)
            t = struct.unpack_from("<I", out, total_at)[0]
            struct.pack_into("<I", out, total_at, t + add)
    return with_checksum(out)
