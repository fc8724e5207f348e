#!/usr/bin/env python3
"""The live status line of qorin-verify, seen through pseudo-terminals.

Five runs of the same long comparison at once: stdout and stderr on a wide terminal, on an
80-column one, on a 30-column one and on a "dumb" one, and both on pipes. On a terminal the status line is
drawn, redrawn in place with a carriage return, makes way for a report line printed during
the run, takes its brief form where the full one does not fit, never gets wider than the
terminal and is erased before the summary. On pipes and the dumb terminal there is none.

Usage: status_line_test.py QORIN_VERIFY
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

TOOL = sys.argv[1]
TIMEOUT = 120  # seconds; only a broken tool comes near it
ERASE = b"\x1b[K"
# A draw: carriage return, the text, erase to the end of the line.
DRAW = re.compile(rb"\r([^\r\n\x1b]+)\x1b\[K")
STATUS = re.compile(
    r"\[[#.]{20}\] +(\d+)%  \d+:\d\d elapsed(, \d+:\d\d left)?"
    r" \| folders 0, verified 0, missing -, extra -"
    r" \| files 1, verified 0, missing -, extra -, bad 0$")
BRIEF = re.compile(r"\d+% \[[#.]{10}\] \d+:\d\d(, \d+:\d\d left)? \| dirs 0/0 \| files 0/1 bad 0$")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def start_on_terminal(base, verify, columns, term="xterm"):
    controller, terminal = os.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    proc = subprocess.Popen([TOOL, base, verify], stdin=subprocess.DEVNULL, stdout=terminal,
                            stderr=terminal, env=dict(os.environ, TERM=term))
    os.close(terminal)
    return proc, controller


def read_some(controller, output):
    """Appends what the terminal has to output; False once it is closed."""
    try:
        chunk = os.read(controller, 65536)
    except OSError:  # EIO: every process holding the terminal has ended
        return False
    output.extend(chunk)
    return bool(chunk)


def draws(output):
    return [m.group(1).decode() for m in DRAW.finditer(output)]


with tempfile.TemporaryDirectory() as tmp:
    base = os.path.join(tmp, "big")
    verify = os.path.join(tmp, "big.copy")
    # Sparse 128 GiB: they read fast, but far from instantly; the estimate shows once 2% of
    # the work is done, long before the end.
    for path in (base, verify):
        with open(path, "wb") as f:
            f.truncate(128 << 30)

    wide, wide_terminal = start_on_terminal(base, verify, 200)
    narrow, narrow_terminal = start_on_terminal(base, verify, 80)
    tiny, tiny_terminal = start_on_terminal(base, verify, 30)
    dumb, dumb_terminal = start_on_terminal(base, verify, 200, term="dumb")
    piped = subprocess.Popen([TOOL, base, verify], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    outputs = {wide_terminal: bytearray(), narrow_terminal: bytearray(),
               tiny_terminal: bytearray(), dumb_terminal: bytearray()}

    # Wait until the wide line shows an estimate, redrawn a few times, and the others have been
    # drawn a few times too; all four runs are then well under way.
    def ready():
        wide_draws = draws(outputs[wide_terminal])
        return (len(wide_draws) >= 3 and "left" in wide_draws[-1]
                and len(draws(outputs[narrow_terminal])) >= 3
                and len(draws(outputs[tiny_terminal])) >= 3)

    deadline = time.monotonic() + TIMEOUT
    while not ready() and time.monotonic() < deadline:
        readable, _, _ = select.select(list(outputs), [], [], 1.0)
        for controller in readable:
            read_some(controller, outputs[controller])
    check(ready(), f"no status line with an estimate: {bytes(outputs[wide_terminal])!r}")

    for proc in (wide, narrow, tiny, dumb, piped):
        proc.send_signal(signal.SIGINT)
    piped_out, piped_err = piped.communicate(timeout=TIMEOUT)
    for controller, output in outputs.items():
        while read_some(controller, output):
            pass
        os.close(controller)
    for proc in (wide, narrow, tiny, dumb):
        check(proc.wait(timeout=TIMEOUT) == 130, f"exit status {proc.returncode}")

wide_output = bytes(outputs[wide_terminal])
wide_draws = draws(wide_output)
check(wide_output.startswith(b"Begin Verify - "), f"the begin line is not first: {wide_output!r}")
for text in wide_draws:
    match = STATUS.match(text)
    check(match, f"status line {text!r}")
    if match:  # the bar has one cell for every 5%
        check(text.count("#") == int(match.group(1)) // 5, f"bar and percentage differ: {text!r}")
# The estimate shows once more than 2% is done, and the bar has moved by then.
estimated = [STATUS.match(text) for text in wide_draws if "left" in text]
check(estimated and int(estimated[0].group(1)) >= 2, f"estimate before 2%: {wide_draws}")
# The terminated line comes while the status line is drawn: it is erased first, so the line
# starts at the left margin, and the status line is drawn again under it.
check(b"\r" + ERASE + b"VERIFICATION TERMINATED BY USER .....\r\n\r" in wide_output,
      f"the terminated line did not replace the status line: {wide_output[-600:]!r}")
# The end: the status line erased, then the summary alone on its line.
summary = re.search(rb"\r\x1b\[K(base folders [^\r\n\x1b]*)\r\n$", wide_output)
check(summary is not None, f"the end is not an erased status line and the summary: "
      f"{wide_output[-400:]!r}")
if summary:
    check(summary.group(1).endswith(b"bad files 0, unreadable files 0"), f"summary {summary.group(1)!r}")

for text in draws(bytes(outputs[narrow_terminal])):
    check(BRIEF.match(text), f"80 columns: status line {text!r}")
tiny_draws = draws(bytes(outputs[tiny_terminal]))
check(tiny_draws and all(len(text) == 29 for text in tiny_draws),
      f"30 columns: status lines not cut to 29 columns: {tiny_draws}")

dumb_output = bytes(outputs[dumb_terminal])
check(b"\x1b" not in dumb_output and dumb_output.endswith(b"unreadable files 0\r\n"),
      f"TERM=dumb: escapes or no summary: {dumb_output!r}")

check(piped.returncode == 130, f"piped: exit status {piped.returncode}")
check(b"\r" not in piped_err and piped_err.count(b"\n") == 1,
      f"piped: stderr is not the summary alone: {piped_err!r}")
check(piped_out.endswith(b"VERIFICATION TERMINATED BY USER .....\n"), f"piped: {piped_out!r}")

for failure in failures:
    print("FAIL:", failure)
print("PASS" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
