#!/usr/bin/env python3
"""qorin-verify --json: a bad file's object tells both sizes, and the first byte that differs
where the comparison read up to it, small pairs read in batches as well as large files read
alone; a file of another size is not read, so it has no offset.

Usage: json_bad_file_test.py QORIN_VERIFY
"""
import json
import os
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        big = bytes(range(256)) * 800
        write("base/big", big)
        write("copy/big", big[:150000] + b"!" + big[150001:])
        write("base/small", b"abc")
        write("copy/small", b"abd")
        write("base/size", b"abc")
        write("copy/size", b"abcd")
        write("base/first", b"abcd")
        write("copy/first", b"xbcd")
        block = bytes(range(256)) * 16
        write("base/block", block)
        write("copy/block", block[:4095] + b"!")
        expected = {
            "big": {"base_size": len(big), "verify_size": len(big), "first_difference": 150000},
            "small": {"base_size": 3, "verify_size": 3, "first_difference": 2},
            "size": {"base_size": 3, "verify_size": 4},
            "first": {"base_size": 4, "verify_size": 4, "first_difference": 0},
            "block": {"base_size": 4096, "verify_size": 4096, "first_difference": 4095},
        }
        for threads in ("1", "4"):
            done = subprocess.run([TOOL, "--json", "--threads", threads, "base", "copy"],
                                  capture_output=True, timeout=120)
            objects = [json.loads(line) for line in done.stdout.splitlines()]
            for obj in objects:
                if obj["type"] != "bad_file":
                    continue
                want = expected[obj["relative"]]
                got = {k: obj[k] for k in ("base_size", "verify_size", "first_difference")
                       if k in obj}
                if got != want:
                    failures.append(f"threads {threads}: {obj['relative']}: {got}, not {want}")
            if sum(obj["type"] == "bad_file" for obj in objects) != len(expected):
                failures.append(f"threads {threads}: {objects}")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


main()
