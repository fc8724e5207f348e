#!/usr/bin/env python3
"""A run kept in a ledger, stopped by SIGINT mid-way, then resumed with --resume.

The trees hold identical pairs among many bad ones. The stopped run's output is not read
until the SIGINT is sent once the first bad lines are out, and the pipe holds a fraction of
the bad pairs' lines, so the run stops mid-way whatever the speed of the machine, having
proven some identical pairs (the ledger says which). A pair it proved is changed after the
stop. The resumed run must leave out exactly the pairs the stopped run proved that are
unchanged, count them in its note, read the changed pair and everything else, and give the
report, the counts and the exit status of a full run.

Usage: ledger_resume_test.py QORIN_VERIFY
"""
import fcntl
import os
import re
import shutil
import sqlite3
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

TOOL = sys.argv[1]
TIMEOUT = 120  # seconds; only a broken tool comes near it
PAIRS = 3600  # one in six identical, the others bad: their lines fill a pipe many times
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def write(path, data):
    with open(path, "w") as f:
        f.write(data)


def make_trees(tmp):
    """One folder, its identical and bad pairs interleaved in the order of creation (which a
    folder in memory lists backwards) and among themselves in any hashed order."""
    base = os.path.join(tmp, "base")
    copy = os.path.join(tmp, "copy")
    os.makedirs(base)
    os.makedirs(copy)
    for i in range(PAIRS):
        name = f"same-{i:04d}" if i % 6 == 0 else f"bad-file-{i:04d}"
        write(os.path.join(base, name), f"data {i}\n")
        write(os.path.join(copy, name), f"data {i}\n" if i % 6 == 0 else f"DATA {i}\n")
    return base, copy


def queued_bytes(pipe):
    return struct.unpack("i", fcntl.ioctl(pipe, termios.FIONREAD, b"\0\0\0\0"))[0]


def stopped_run(ledger, base, copy):
    proc = subprocess.Popen([TOOL, "--no-progress", "--threads", "1", "--ledger", ledger, base,
                             copy], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Past the begin line the report holds bad pairs alone: the first folder is proven. The
    # pipe takes at most a fraction of the bad pairs' lines until it is read, after the signal.
    deadline = time.monotonic() + TIMEOUT
    while queued_bytes(proc.stdout) < 4096 and proc.poll() is None:
        if time.monotonic() >= deadline:
            check(False, "the stopped run never reached the bad pairs")
            break
        time.sleep(0.01)
    check(proc.poll() is None, "the run ended before it was stopped")
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=TIMEOUT)
    lines = out.decode().splitlines()
    check(proc.returncode == 130, f"stopped run: exit status {proc.returncode}: {err!r}")
    check(lines[-1:] == ["VERIFICATION TERMINATED BY USER ....."],
          f"stopped run: last line {lines[-1:]}")
    check(len([line for line in lines if line.startswith("BAD FILE: ")]) < PAIRS * 5 // 6,
          "the stopped run read every bad pair")


def proven_by_stopped_run(ledger):
    """The pairs the stopped run (the first run of the ledger) proved."""
    db = sqlite3.connect(ledger)
    try:
        return [row[0] for row in db.execute(
            "SELECT path FROM files WHERE proven_by = (SELECT min(id) FROM runs) ORDER BY path")]
    finally:
        db.close()


def run(*arguments):
    proc = subprocess.run([TOOL, "--no-progress", *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)
    return proc.returncode, proc.stdout.decode().splitlines(), proc.stderr.decode()


def body(lines):
    """The report without its dated begin and closing lines, in a fixed order."""
    return sorted(line for line in lines
                  if not line.startswith(("Begin Verify - ", "VERIFICATION COMPLETE - ")))


def main():
    tmp = tempfile.mkdtemp()
    try:
        base, copy = make_trees(tmp)
        ledger = os.path.join(tmp, "ledger.db")
        stopped_run(ledger, base, copy)
        proven = proven_by_stopped_run(ledger)
        check(0 < len(proven) < PAIRS // 6,
              f"the stopped run proved {len(proven)} of {PAIRS // 6} identical pairs")
        # A proven copy changed between the stop and the resume: its time moves.
        changed = os.path.join(copy, proven[0] if proven else "same-0000")
        with open(changed, "r+") as f:
            f.write("D")
        stat = os.stat(changed)
        os.utime(changed, ns=(stat.st_atime_ns, stat.st_mtime_ns + 2_000_000_000))

        full_status, full_lines, full_err = run(base, copy)
        status, lines, err = run("--ledger", ledger, "--resume", base, copy)
        note = re.compile(r"^NOTE: (\d+) FILES FOUND IDENTICAL BY THE STOPPED RUN OF "
                          r"\d{4}-\d\d-\d\d \d\d:\d\d, NOT READ AGAIN \.\.\.\.\.$")
        notes = [line for line in lines if note.match(line)]
        check(len(notes) == 1, f"resumed run: notes {notes}")
        if notes:
            left_out = int(note.match(notes[0]).group(1))
            check(left_out == len(proven) - 1,
                  f"resumed run left out {left_out} pairs, not the {len(proven) - 1} proven "
                  "and unchanged")
        check(status == full_status == 1,
              f"exit status: resumed {status}, full {full_status}: {err!r}")
        resumed_body = [line for line in body(lines) if line not in notes]
        check(resumed_body == body(full_lines),
              "resumed report differs from the full one: "
              f"{sorted(set(resumed_body) ^ set(body(full_lines)))[:10]}")
        check(f"BAD FILE: {changed}" in lines, "the pair changed since the stop was not read")
        check(lines[-1:] and lines[-1].startswith("VERIFICATION COMPLETE - "),
              f"resumed run: last line {lines[-1:]}")
        check(err == full_err, f"counts: resumed {err!r}, full {full_err!r}")
    finally:
        shutil.rmtree(tmp)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
