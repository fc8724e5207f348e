#!/usr/bin/env python3
"""Sets the operating-system version in the PE header of FILE to MAJOR.MINOR.

makensis runs this on the installer's header (!packhdr), since it sets only the subsystem
version itself; the uninstaller that the installer writes carries the same header.
Usage: pe_os_version.py FILE MAJOR MINOR
"""
import struct
import sys

path, major, minor = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path, "r+b") as header:
    data = header.read(4096)
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe : pe + 4] != b"PE\0\0":
        sys.exit(f"{path}: not a PE file")
    # The optional header follows the 4-byte signature and the 20-byte file header; its
    # operating-system version is the pair of 16-bit numbers at offset 40.
    header.seek(pe + 24 + 40)
    header.write(struct.pack("<HH", major, minor))
