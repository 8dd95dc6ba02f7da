"""PNG bytes for the asset scripts: 8-bit RGB or RGBA, unfiltered, zlib level 9, so that a
re-run writes the same bytes and the scripts' --check can compare them."""
import struct
import zlib


def png(width, height, rows, alpha=True):
    """`rows`: one bytes-like per line, width * (4 if alpha else 3) long, without a filter byte."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))
