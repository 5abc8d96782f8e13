#!/usr/bin/env python3
"""Writes the replay sample inputs: frames.hex (one frame a line) and frames.journal.

The frames cover every (group, function) pair either family knows, with status 0 and not 0,
unit letters, every exponent pair, '?' and '-' in the display, every frame length from 0 to
30, bytes that need escaping in JSON or UTF-8, and lines that are not hex at all. The
expected outputs beside them were made by tervin-decode and must not change; run
`record.sh` only when an output is meant to change.
"""
import random
import sys
from pathlib import Path

rng = random.Random(16)
OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent

# Every pair of either family's label and limit tables, and a few no table knows.
PAIRS = [
    (0, 5), (0, 6), (0, 7), (0, 8), (0, 4), (0, 0), (0, 32), (0, 64), (0, 128), (1, 128),
    (2, 1), (2, 2), (2, 3), (4, 0), (8, 0), (8, 2), (32, 0), (0, 20), (0, 52), (16, 16),
    (3, 16), (0, 1), (1, 0), (5, 5), (255, 255), (2, 0), (64, 0),
]
STATUSES = [0, 1, 2, 0x80, 0xFF]
DISPLAY_CHARS = " -+0123456789.ECF?L"
ODD_BYTES = [0x00, 0x09, 0x0A, 0x0D, 0x22, 0x5C, 0x7F, 0x80, 0xA0, 0xC3, 0xE9, 0xFF]


def display(kind):
    """Eleven bytes for indices 8 to 18."""
    if kind == "reading":
        sign = rng.choice(" -")
        digits = [rng.choice("0123456789") for _ in range(6)]
        text = sign + digits[0] + "." + "".join(digits[1:]) + "E" + rng.choice("+-") + \
            rng.choice("0123456789")
        return [ord(c) for c in text]
    if kind == "unit":
        sign = rng.choice(" -")
        text = sign + rng.choice("0123456789") + "." + "".join(
            rng.choice("0123456789") for _ in range(2)) + rng.choice("CF") + \
            rng.choice(["00", "0 ", " 0", "  "]) + "E" + rng.choice("+-") + rng.choice("0123")
        return [ord(c) for c in text]
    if kind == "settling":
        return [ord(c) for c in rng.choice([" -.----- E+0", " -.---- E+0 ", "  .  --  E+0"])[:11]]
    if kind == "chars":
        return [ord(rng.choice(DISPLAY_CHARS)) for _ in range(11)]
    # any byte, with a bias to the ones that need escaping
    return [rng.choice(ODD_BYTES) if rng.random() < 0.3 else rng.randrange(256) for _ in range(11)]


def frame(status, group, function, field, length=22, selector=0x0F):
    body = [0x10, 0x02, status, selector, function, group, 0, 0] + field + [rng.randrange(256),
                                                                            0x10, 0x03]
    if length <= len(body):
        return body[:length]
    return body + [rng.randrange(256) for _ in range(length - len(body))]


def exponent_sweep(group, function):
    """Every exponent pair for one function, and the pairs with a missing character."""
    frames = []
    for sign in "+-":
        for digit in "0123456789":
            text = " 1.23456E" + sign + digit
            frames.append(frame(0, group, function, [ord(c) for c in text]))
    base = [ord(c) for c in " 1.23456E-4"]
    frames.append(frame(0, group, function, base, length=17))  # no exponent at all
    frames.append(frame(0, group, function, base, length=18))  # sign, no digit
    return frames


def hex_text(frame_bytes, style):
    if style == "tight":
        return "".join(f"{b:02X}" for b in frame_bytes)
    if style == "lower":
        return " ".join(f"{b:02x}" for b in frame_bytes)
    if style == "tabs":
        return "\t".join(f"{b:02X}" for b in frame_bytes) + " \t"
    if style == "crlf":
        return " ".join(f"{b:02X}" for b in frame_bytes) + "\r"
    return " ".join(f"{b:02X}" for b in frame_bytes)


def frames():
    out = []
    for group, function in PAIRS:
        for status in STATUSES:
            for kind in ["reading", "reading", "unit", "settling", "chars", "bytes"]:
                out.append(frame(status, group, function, display(kind)))
        out.extend(exponent_sweep(group, function))
        for length in [14, 15, 16, 19, 20, 21, 23]:
            out.append(frame(rng.choice([0, 1]), group, function, display("reading"), length))
        # A held limit line followed by readings.
        out.append(frame(1, group, function, display("reading")))
        out.append(frame(0, group, function, display("reading")))
        out.append(frame(0, group, function, display("reading")))
    # Temperatures with "-" in place of the third mantissa character, either sign.
    for function in [0, 32, 64]:
        for sign in " -":
            for letter in "CFX":
                text = sign + "1.2-" + letter + "0 E+0"
                out.append(frame(0, 0, function, [ord(c) for c in text]))
                text = sign + "1.--" + letter + "00E+0"
                out.append(frame(0, 0, function, [ord(c) for c in text]))
    # Short forms and every length from nothing up to a long frame and beyond.
    for length in range(0, 31):
        for _ in range(3):
            group, function = rng.choice(PAIRS)
            out.append(frame(rng.choice([0, 1]), group, function, display("reading"), length))
    # Anything at all.
    while len(out) < 3600:
        group, function = rng.choice(PAIRS)
        length = rng.choice([14, 22, 22, 22, rng.randrange(0, 40)])
        out.append(frame(rng.choice(STATUSES), group, function, display(rng.choice(
            ["reading", "unit", "settling", "chars", "bytes"])), length))
    return out


BAD_LINES = [
    b"not hex",
    b"10 02 0",
    b"10 02 00 0F 06 00 00 00 20 31 2E 32 33 34 35 36 45 2B 30 00 10 0",
    b"1 0 02",
    b"10 02 zz",
    b"10 02 00 \x00 0F",
    b"10 02 00 \x1b[31m",
    b"10 02 \xc3\xa9",
    b" # a comment that is not at the start",
    b"10-02-00",
    b"0x10 0x02",
]
COMMENTS = [b"# a comment", b"#", b"#10 02 00 0F", b"# \xe9t\xe9 in Latin-1"]
TIME = "2024-05-01T12:00:00.123+02:00"


def main():
    all_frames = frames()
    styles = ["plain"] * 12 + ["tight", "lower", "tabs", "crlf"]
    lines = [b"# replay sample: one frame a line"]
    for i, f in enumerate(all_frames):
        lines.append(hex_text(f, rng.choice(styles)).encode())
        if i % 97 == 0:
            lines.append(rng.choice(BAD_LINES))
        if i % 89 == 0:
            lines.append(rng.choice(COMMENTS))
        if i % 151 == 0:
            lines.append(b"")  # an empty frame
    # The last line ends without a line break.
    (OUT / "frames.hex").write_bytes(b"\n".join(lines))

    jlines = [b"# link journal: direction, local time, bytes in hex", b""]
    for i, f in enumerate(all_frames):
        if i % 5 == 0:
            jlines.append(f"request {TIME} 10 02 00 00 00 25 10 03".encode())
        if i % 7 == 0:
            jlines.append(f"received {TIME} {hex_text(f[:14], 'plain')}".encode())
        if i % 11 == 0:
            jlines.append(f"discarded {TIME} FF 00".encode())
        if i % 13 == 0:
            jlines.append(f"# {TIME} link lost".encode())
        if i % 101 == 0:
            jlines.append(rng.choice([f"sent {TIME} 10".encode(), b"reply", b"reply   \t",
                                      f"reply {TIME} 1".encode(), f"reply {TIME} 10 0G".encode(),
                                      b"Reply x 10"]))
        if i % 211 == 0:
            jlines.append(f"reply {TIME}".encode())  # an empty frame
        sep = "\t" if i % 17 == 0 else " "
        end = "\r" if i % 19 == 0 else ""
        jlines.append(f"reply{sep}{TIME}{sep}{hex_text(f, 'plain')}{end}".encode())
    (OUT / "frames.journal").write_bytes(b"\n".join(jlines) + b"\n")


main()
