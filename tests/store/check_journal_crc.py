#!/usr/bin/env python3
"""Checks every line of journal files with zlib's CRC-32, independently of
the code that wrote them. Prints one line per file: "<lines> <bad>", and
exits 1 when any line is malformed or its CRC does not match."""
import sys
import zlib

status = 0
for name in sys.argv[1:]:
    with open(name, "rb") as f:
        data = f.read()
    lines = [l for l in data.split(b"\n") if l]
    bad = 0
    for line in lines:
        body, sep, digits = line.rpartition(b",")
        if not sep or len(digits) != 8 or digits != digits.lower():
            bad += 1
            continue
        if "%08x" % zlib.crc32(body) != digits.decode("ascii"):
            bad += 1
    if bad or (data and not data.endswith(b"\n")):
        status = 1
    print(len(lines), bad)
sys.exit(status)
