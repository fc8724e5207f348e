#!/usr/bin/env python3
"""Stopping qorin-verify from outside.

A SIGINT or SIGTERM during the comparison of two large equal files ends the run with the
terminated line and exit status 130, after the summary. A second SIGINT, while the worker
cannot reach a stop test because nobody reads its output, exits at once with 130. A snapshot
stopped by either, or by two at once, leaves its list as it was and nothing beside it; one
written to stdout ends with the whole lines of the files hashed so far.

Usage: interrupt_test.py QORIN_VERIFY [first]
With "first", only the runs that a first signal stops: ThreadSanitizer holds a signal back
until a thread reaches one of its safe points, which a worker blocked on a full pipe never
does, but the first signal must reach a run under it too, its end awaited by the tool.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOL = sys.argv[1]
TIMEOUT = 120  # seconds; only a broken tool comes near it
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def stop_during_comparison(tmp, signal_number):
    base = os.path.join(tmp, "big")
    verify = os.path.join(tmp, "big.copy")
    proc = subprocess.Popen([TOOL, base, verify], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first = proc.stdout.readline()  # the run has started once its begin line is out
    proc.send_signal(signal_number)
    rest, err = proc.communicate(timeout=TIMEOUT)
    name = signal.Signals(signal_number).name
    lines = (first + rest).decode().splitlines()
    check(first.startswith(b"Begin Verify - "), f"{name}: first line {first!r}")
    check(lines[-1:] == ["VERIFICATION TERMINATED BY USER ....."], f"{name}: lines {lines}")
    check(len(lines) == 2, f"{name}: a stopped comparison of equal files reports {lines}")
    check(proc.returncode == 130, f"{name}: exit status {proc.returncode}")
    check(b"bad files 0, unreadable files 0\n" in err and err.count(b"\n") == 1,
          f"{name}: stderr {err!r}")


def snapshot_tree(tmp):
    """A tree whose small files are hashed (root files first) before its large one."""
    tree = os.path.join(tmp, "tree")
    os.makedirs(os.path.join(tree, "z"))
    for i in range(50):
        with open(os.path.join(tree, f"small{i:02d}"), "w") as f:
            f.write(f"file {i}\n")
    os.link(os.path.join(tmp, "big"), os.path.join(tree, "z", "big"))
    return tree


def stop_snapshot(tmp, tree, signals):
    listed = os.path.join(tmp, "old.sha256")
    old = "".join(f"{i:064x}  small{i:02d}\n" for i in range(3)).encode()
    with open(listed, "wb") as f:
        f.write(old)
    proc = subprocess.Popen([TOOL, "--snapshot", listed, tree], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdout.readline()  # the begin line
    for signal_number in signals:
        proc.send_signal(signal_number)
    out, err = proc.communicate(timeout=TIMEOUT)
    name = "snapshot " + "+".join(signal.Signals(n).name for n in signals)
    check(proc.returncode == 130, f"{name}: exit status {proc.returncode}")
    with open(listed, "rb") as f:
        check(f.read() == old, f"{name}: the old list was changed")
    check(sorted(os.listdir(tmp)) == ["big", "big.copy", "old.sha256", "tree"],
          f"{name}: left behind {os.listdir(tmp)}")


def stop_snapshot_on_stdout(tree):
    proc = subprocess.Popen([TOOL, "--snapshot", "-", tree], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stderr.readline()  # the begin line; the list has not started before it
    time.sleep(0.5)  # most often the small files are hashed by then; the large one never is
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=TIMEOUT)
    check(proc.returncode == 130, f"snapshot to stdout: exit status {proc.returncode}")
    check(out.endswith(b"\n") or out == b"", f"snapshot to stdout: a cut last line {out[-80:]!r}")
    check(b"z/big" not in out, "snapshot to stdout: the stopped hash was written")
    if out:
        checked = subprocess.run(["sha256sum", "--strict", "-c", "-"], input=out, cwd=tree,
                                 capture_output=True)
        check(checked.returncode == 0, f"snapshot to stdout: sha256sum -c {checked.stdout!r}")
    check(err.rstrip(b"\n").split(b"\n")[-2:-1] == [b"SNAPSHOT TERMINATED BY USER ....."],
          f"snapshot to stdout: report {err!r}")


def kernel_waits(pid):
    """Where each thread of the process waits in the kernel ("0" while it runs, or where the
    kernel does not tell)."""
    waits = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/wchan") as f:
                waits.append(f.read())
        except OSError:
            pass
    return waits


def second_interrupt_exits_at_once(tmp):
    # 400 missing files with long names make about 90,000 bytes of lines: more than the pipe
    # holds, so the worker blocks writing them while this test reads nothing.
    base = os.path.join(tmp, "many")
    verify = os.path.join(tmp, "none")
    os.mkdir(base)
    os.mkdir(verify)
    for i in range(400):
        open(os.path.join(base, f"f{i:03d}" + "x" * 196), "w").close()
    proc = subprocess.Popen([TOOL, base, verify], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + TIMEOUT
    told = False  # whether the kernel tells where threads wait (the main thread sleeps)
    while True:
        waits = kernel_waits(proc.pid)
        if any(w.endswith("pipe_write") for w in waits):
            break
        told = told or any(w not in ("", "0") for w in waits)
        if proc.poll() is not None or time.monotonic() > deadline:
            proc.kill()
            if told:
                check(False, "the worker never blocked on the full pipe")
            else:
                print("SKIP second SIGINT: /proc/PID/task/TID/wchan does not show the blocked write")
            return
        time.sleep(0.01)  # polling interval
    proc.send_signal(signal.SIGINT)
    # The first SIGINT only asks the blocked run to stop; repeat until the process is gone, so
    # that two signals sent too close together (and merged by the kernel) cannot hang the test.
    while True:
        try:
            proc.wait(timeout=0.5)
            break
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGINT)
    err = proc.stderr.read()
    proc.stdout.close()
    proc.stderr.close()
    check(proc.returncode == 130, f"second SIGINT: exit status {proc.returncode}")
    check(b"bad files" not in err, f"second SIGINT: the run was not left at once: {err!r}")


with tempfile.TemporaryDirectory() as tmp:
    for name in ("big", "big.copy"):  # sparse 1 TiB: they read fast, but far from instantly
        with open(os.path.join(tmp, name), "wb") as f:
            f.truncate(1 << 40)
    for signal_number in (signal.SIGINT, signal.SIGTERM):
        stop_during_comparison(tmp, signal_number)
    first_only = sys.argv[2:] == ["first"]
    tree = snapshot_tree(tmp)
    for signals in ([signal.SIGINT], [signal.SIGTERM], [signal.SIGINT, signal.SIGINT]):
        if not first_only or len(signals) == 1:
            stop_snapshot(tmp, tree, signals)
    if not first_only:
        stop_snapshot_on_stdout(tree)
    shutil.rmtree(tree)
    if not first_only:
        second_interrupt_exits_at_once(tmp)

for failure in failures:
    print("FAIL:", failure)
print("PASS" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
