#!/usr/bin/env python3
"""Writes the larger seeds of fuzz/corpus/catalog: deep chains, a folder with
more siblings than one child block holds, and every kind of level jump."""
import os, struct, sys

def header(count):
    return bytes([20]) + b"Virtual Folders File" + bytes([10]) + struct.pack("<i", count)

def field(text, room=255):
    return bytes([len(text)]) + text + bytes(room - len(text))

def record(name, level, is_file=0, path=b"", descr=b""):
    return field(name) + struct.pack("<H", level) + bytes([is_file]) + field(path) + field(descr)

def catalog(levels):
    out = [header(len(levels))]
    for k, lv in enumerate(levels):
        f = 1 if k % 3 == 2 else 0
        out.append(record(b"i%d" % k, lv, f, b"/p/%d" % k if f else b"", b"d" if k % 5 == 0 else b""))
    return b"".join(out)

seeds = {
    "deep-256.qly": list(range(1, 257)),
    "deep-257.qly": list(range(1, 258)),
    "deep-256-then-back.qly": list(range(1, 257)) + [1, 2, 256, 3],
    "siblings-4100.qly": [1] + [2] * 4099,
    "jumps-every-kind.qly": [1, 2, 3, 4, 3, 2, 1, 5, 5, 9, 2, 7, 1, 3, 2, 2, 6, 1, 1, 40, 39, 2, 65535, 1],
}
dest = sys.argv[1]
for name, levels in seeds.items():
    with open(os.path.join(dest, name), "wb") as f:
        f.write(catalog(levels))
