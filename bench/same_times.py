#!/usr/bin/env python3
"""Gives each file and folder of VERIFY the modification time of its counterpart in BASE, to the
nanosecond, where it has one and the two differ; links and the roots are left as they are.

Usage: same_times.py BASE VERIFY
"""
import os
import sys

base, verify = sys.argv[1], sys.argv[2]
changed = 0
# Bottom-up, so that setting a folder's time comes after whatever touched it.
for folder, folders, files in os.walk(base, topdown=False):
    for name in files + folders:
        source = os.path.join(folder, name)
        target = os.path.join(verify, os.path.relpath(source, base))
        try:
            st = os.stat(source, follow_symlinks=False)
            other = os.stat(target, follow_symlinks=False)
        except FileNotFoundError:
            continue
        if os.path.islink(source) or other.st_mtime_ns == st.st_mtime_ns:
            continue
        os.utime(target, ns=(other.st_atime_ns, st.st_mtime_ns), follow_symlinks=False)
        changed += 1
print(f"same_times: {changed} times set in {verify}", file=sys.stderr)
