#!/usr/bin/env python3
"""When qorin-verify draws its status line: only with standard error on a terminal and standard
output on a terminal, in a regular file or in /dev/null, never with standard output on a pipe
(whose reader, `tee` or `less`, may share the terminal); --progress draws it wherever standard
error goes, --no-progress never. Seen through pseudo-terminals, pipes and a file.

Usage: progress_rules_test.py QORIN_VERIFY
"""
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

TOOL = sys.argv[1]
TIMEOUT = 120  # seconds; only a broken tool comes near it
DRAW = re.compile(rb"\r([^\r\n\x1b]+)\x1b\[K")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


class Case:
    """One run: where its stdout goes ("terminal", "pipe", "file", "null"), where its stderr
    goes ("terminal" or "pipe"), its options, and whether a status line is wanted."""

    def __init__(self, name, stdout, stderr, options, drawn, work):
        self.name, self.drawn = name, drawn
        self.err = bytearray()
        self.controller = None
        terminal = None
        if "terminal" in (stdout, stderr):
            self.controller, terminal = os.openpty()
        targets = {"terminal": terminal, "pipe": subprocess.PIPE, "null": subprocess.DEVNULL}
        if stdout == "file":
            targets["file"] = open(os.path.join(work, name + ".out"), "wb")
        self.proc = subprocess.Popen([TOOL, *options, work + "/big", work + "/big.copy"],
                                     stdin=subprocess.DEVNULL, stdout=targets[stdout],
                                     stderr=targets[stderr], env=dict(os.environ, TERM="xterm"))
        if terminal is not None:
            os.close(terminal)
        if stdout == "file":
            targets["file"].close()
        # Where the status line would appear.
        self.source = self.controller if stderr == "terminal" else self.proc.stderr.fileno()

    def read(self):
        try:
            chunk = os.read(self.source, 65536)
        except OSError:  # EIO: the terminal has no process left
            return False
        self.err.extend(chunk)
        return bool(chunk)

    def draws(self):
        return DRAW.findall(bytes(self.err))


with tempfile.TemporaryDirectory() as work:
    # Sparse 128 GiB: read fast, but far from instantly.
    for name in ("big", "big.copy"):
        with open(os.path.join(work, name), "wb") as f:
            f.truncate(128 << 30)
    cases = [
        Case("terminal-terminal", "terminal", "terminal", [], True, work),
        Case("file", "file", "terminal", [], True, work),
        Case("null", "null", "terminal", [], True, work),
        Case("pipe", "pipe", "terminal", [], False, work),
        Case("no-progress", "terminal", "terminal", ["--no-progress"], False, work),
        Case("progress-pipe", "pipe", "terminal", ["--progress"], True, work),
        Case("progress-both-pipes", "pipe", "pipe", ["--progress"], True, work),
        Case("last-wins", "file", "terminal", ["--progress", "--no-progress"], False, work),
    ]
    # Until every run that draws has drawn three times: the others had as long to do so.
    deadline = time.monotonic() + TIMEOUT
    while (not all(len(c.draws()) >= 3 for c in cases if c.drawn)
           and time.monotonic() < deadline):
        readable, _, _ = select.select([c.source for c in cases], [], [], 1.0)
        for case in cases:
            if case.source in readable:
                case.read()
    for case in cases:
        case.proc.send_signal(signal.SIGINT)
    for case in cases:
        if case.proc.stdout is not None:  # a pipe nobody reads must not hold the run up
            case.proc.stdout.read()
        while case.read():
            pass
        check(case.proc.wait(timeout=TIMEOUT) == 130,
              f"{case.name}: exit status {case.proc.returncode}")
        if case.controller is not None:
            os.close(case.controller)

    for case in cases:
        text = bytes(case.err)
        if case.drawn:
            check(len(case.draws()) >= 3, f"{case.name}: no status line drawn: {text[-300:]!r}")
        else:
            check(not case.draws() and b"\x1b" not in text,
                  f"{case.name}: a status line was drawn: {text[-300:]!r}")
        # The summary always closes stderr, alone on its line.
        check(re.search(rb"(^|\n|\x1b\[K)base folders [^\r\n]*unreadable files 0\r?\n$", text) is not None,
              f"{case.name}: no summary at the end: {text[-300:]!r}")
    with open(os.path.join(work, "file.out"), "rb") as f:
        report = f.read()
    check(b"\x1b" not in report and b"\r" not in report and
          report.endswith(b"VERIFICATION TERMINATED BY USER .....\n"),
          f"file: the report in the file is not plain lines: {report[-300:]!r}")

for failure in failures:
    print("FAIL:", failure)
print("PASS" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
