#!/usr/bin/env python3
"""qorin-verify on a real file system that fails: a FUSE mount (failing_fs) whose bad.bin has
a read error, whose gone.txt vanishes between its listing and its opening, whose short.bin
comes in short reads, whose interrupted.bin has every read interrupted (EINTR) and whose
locked/ cannot be listed, checked against an intact original.

Without --keep-going the unlistable folder ends the run; with it, every unreadable file and
folder is named with its reason, nothing below the folder is missing or extra, and the exit
status is 2, in full and quick mode, from the cache and from the device, with reads in
batches and without them (QORIN_NO_IO_URING=1).

Exits 77 (skipped) with the reason where FUSE cannot mount.

Usage: failing_medium_test.py QORIN_VERIFY FAILING_FS
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

TOOL, FILESYSTEM = sys.argv[1], sys.argv[2]
SKIPPED = 77
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def skip(reason):
    print(f"SKIPPED: FUSE cannot mount here: {reason}")
    sys.exit(SKIPPED)


def write_original(base):
    os.makedirs(os.path.join(base, "locked"))
    with open(os.path.join(base, "good.txt"), "w") as f:
        f.write("intact\n")
    with open(os.path.join(base, "bad.bin"), "wb") as f:
        f.write(bytes((i * 7 + 3) % 251 for i in range(20000)))
    with open(os.path.join(base, "short.bin"), "wb") as f:
        f.write(bytes((i * 7 + 3) % 251 for i in range(200000)))
    with open(os.path.join(base, "gone.txt"), "w") as f:
        f.write("gone\n")
    with open(os.path.join(base, "interrupted.bin"), "wb") as f:
        f.write(bytes(5000))
    with open(os.path.join(base, "locked", "inside.txt"), "w") as f:
        f.write("inside\n")


def mount(mount_point):
    if not os.path.exists("/dev/fuse"):
        skip("there is no /dev/fuse")
    proc = subprocess.Popen([FILESYSTEM, "-f", "-s", mount_point], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 20
    while not os.path.ismount(mount_point):
        if proc.poll() is not None:
            skip(proc.stdout.read().decode(errors="replace").strip() or
                 f"failing_fs exited with status {proc.returncode}")
        if time.monotonic() > deadline:
            proc.kill()
            skip("the mount did not appear within 20 seconds")
        time.sleep(0.05)
    return proc


def unmount(proc, mount_point):
    proc.send_signal(signal.SIGTERM)  # the file system unmounts itself and exits
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if os.path.ismount(mount_point):
        subprocess.run(["umount", "-l", mount_point], check=False)


def run(*args, env=None):
    done = subprocess.run([TOOL, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120, env=env)
    return done.returncode, done.stdout.decode().splitlines(), done.stderr.decode().splitlines()


def check_runs(base, copy):
    # By default the folder that cannot be listed ends the run, named with its reason.
    status, out, err = run(base, copy)
    check(status == 2, f"default run: exit status {status}, not 2")
    check(out[1:] == [f"CANNOT LIST FOLDER: {copy}/locked",
                      "NOTE: CHECK 'Go on past folders that cannot be listed' (--keep-going) TO GO ON PAST IT .....",
                      "UNABLE TO LIST A FOLDER OF Verify Path ....."],
          f"default run: report {out}")
    check(f"qorin-verify: {copy}/locked: Permission denied" in err,
          f"default run: no reason for the folder on stderr: {err}")

    for options, env in ((o, e) for e in ({}, {"QORIN_NO_IO_URING": "1"})
                         for o in ([], ["--quick"], ["--from-device"], ["--quick", "--from-device"])):
        name = " ".join([*(f"{k}={v}" for k, v in env.items()), "--keep-going", *options])
        status, out, err = run("--keep-going", *options, base, copy, env={**os.environ, **env})
        check(status == 2, f"{name}: exit status {status}, not 2")
        check(out[-1].startswith("VERIFICATION COMPLETE"), f"{name}: closing line {out[-1:]}")
        problems = sorted(line for line in out[1:-1] if not line.startswith("NOTE:"))
        check(problems == [f"BAD FILE: {copy}/bad.bin", f"BAD FILE: {copy}/gone.txt",
                           f"BAD FILE: {copy}/interrupted.bin",
                           f"CANNOT LIST FOLDER: {copy}/locked"],
              f"{name}: problem lines {problems}")
        for reason in (f"{copy}/bad.bin: Input/output error",
                       f"{copy}/gone.txt: No such file or directory",
                       f"{copy}/interrupted.bin: Interrupted system call",
                       f"{copy}/locked: Permission denied"):
            diagnostic = "qorin-verify: " + reason
            check(err.count(diagnostic) == 1, f"{name}: '{diagnostic}' not once on stderr: {err}")
        summary = err[-1] if err else ""
        check("unreadable folders 1;" in summary and "bad files 3, unreadable files 3" in summary,
              f"{name}: summary {summary!r}")


def check_file_to_file(base, copy):
    # Two files given on their own: the interrupted one is unreadable with its reason, as cmp
    # says, in bounded time, in full and quick mode.
    for options in ([], ["--quick"]):
        status, out, err = run(*options, f"{base}/interrupted.bin", f"{copy}/interrupted.bin")
        name = " ".join(["file to file", *options])
        check(status == 2, f"{name}: exit status {status}, not 2")
        check(f"qorin-verify: {copy}/interrupted.bin: Interrupted system call" in err,
              f"{name}: no reason on stderr: {err}")


def check_snapshots(work, copy):
    # A snapshot that the unlistable folder ends leaves the old list as it was; one that goes
    # on past it with --keep-going walks the whole tree and replaces it.
    listed = os.path.join(work, "medium.sha256")
    old = b"0" * 64 + b"  locked/x\n"
    for options, status_wanted, replaced in (([], 2, False), (["--keep-going"], 2, True)):
        name = " ".join(["--snapshot", *options])
        with open(listed, "wb") as f:
            f.write(old)
        status, out, err = run("--snapshot", listed, *options, copy)
        check(status == status_wanted, f"{name}: exit status {status}, not {status_wanted}")
        with open(listed, "rb") as f:
            lines = f.read()
        if replaced:
            check(lines != old and b"locked" not in lines and b"bad.bin" not in lines and
                  b"interrupted.bin" not in lines,
                  f"{name}: list {lines!r}")
        else:
            check(lines == old, f"{name}: the old list was changed to {lines!r}")
        check(sorted(os.listdir(work)) == ["medium", "medium.sha256", "original"],
              f"{name}: left behind {os.listdir(work)}")


def check_excludes(base, copy):
    # An excluded folder is never listed, so the one that cannot be listed needs no
    # --keep-going; excluded files are never read, so their read errors never show.
    status, out, err = run("--exclude", "/locked/", base, copy)
    problems = sorted(line for line in out[1:-1] if not line.startswith("NOTE:"))
    check(problems == [f"BAD FILE: {copy}/bad.bin", f"BAD FILE: {copy}/gone.txt",
                       f"BAD FILE: {copy}/interrupted.bin"],
          f"--exclude /locked/: problem lines {out}")
    check("NOTE: EXCLUDED 2 ENTRIES MATCHING /locked/ ....." in out,
          f"--exclude /locked/: no note of both sides' folder: {out}")
    check(out[-1].startswith("VERIFICATION COMPLETE") and status == 2,
          f"--exclude /locked/: exit status {status}, closing line {out[-1:]}")
    check(not any("locked" in line for line in err), f"--exclude /locked/: stderr {err}")

    status, out, err = run("--exclude", "locked", "--exclude", "*.bin", "--exclude", "gone.txt",
                           base, copy)
    check(status == 0, f"everything failing excluded: exit status {status}: {out} {err}")
    check(len(err) == 1 and err[0].startswith("base folders"),
          f"everything failing excluded: stderr {err}")


def main():
    with tempfile.TemporaryDirectory() as work:
        base = os.path.join(work, "original")
        copy = os.path.join(work, "medium")
        write_original(base)
        os.mkdir(copy)
        proc = mount(copy)
        try:
            check_runs(base, copy)
            check_file_to_file(base, copy)
            check_snapshots(work, copy)
            check_excludes(base, copy)
        finally:
            unmount(proc, copy)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
