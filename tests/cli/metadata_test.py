#!/usr/bin/env python3
"""qorin-verify --metadata: a table of tree pairs of identical data that differ in one
attribute each, every row's itemized letters checked against what rsync -rcni -pogtXA
--dry-run itemizes for the same pair (where rsync is installed), then the exit statuses, the
summary figure, the lines and what a pair of differing data is told.

Usage: metadata_test.py QORIN_VERIFY
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
RSYNC = shutil.which("rsync")
ROOT = os.geteuid() == 0
failures = []
ENV = dict(os.environ, TZ="UTC")


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    done = subprocess.run([TOOL, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120, env=ENV)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def make_pair(top):
    """b holds a file f and a folder d with a file; v is its copy with every attribute kept."""
    shutil.rmtree(top, ignore_errors=True)
    base = os.path.join(top, "b")
    os.makedirs(os.path.join(base, "d"))
    for name in ("f", "d/e"):
        with open(os.path.join(base, name), "w") as out:
            out.write("same data\n")
    os.utime(os.path.join(base, "f"), (1_700_000_000, 1_700_000_000))
    subprocess.run(["cp", "-a", base, os.path.join(top, "v")], check=True)
    return base, os.path.join(top, "v")


def acl(*entries):
    """An access control list as the kernel keeps it in system.posix_acl_access."""
    packed = struct.pack("<I", 2)
    for tag, perm, ident in entries:
        packed += struct.pack("<HHI", tag, perm, ident)
    return packed


NOBODY = 0xFFFFFFFF
EXTENDED_ACL = acl((1, 6, NOBODY), (2, 4, 4242), (4, 4, NOBODY), (0x10, 4, NOBODY),
                   (0x20, 4, NOBODY))


def set_xattr(path, name, value):
    os.setxattr(path, name, value)


def ours(base, verify, options):
    """What qorin-verify itemizes: relative path -> letters, and the whole run."""
    status, out, err = run("--json", *options, base, verify)
    items = {}
    for line in out.splitlines():
        event = json.loads(line)
        if event["type"] == "metadata_differs":
            items[event["relative"]] = event["metadata"]["itemize"]
    return items, status, out, err


def theirs(base, verify, rsync_options):
    """What rsync itemizes for the same pair, the roots left out (a run compares what lies
    below them)."""
    done = subprocess.run([RSYNC, "-rcni", "-pogtXA", "--dry-run", *rsync_options,
                           base + "/", verify + "/"], capture_output=True, timeout=120)
    items = {}
    for line in done.stdout.decode().splitlines():
        letters, _, path = line.partition(" ")
        path = path.split(" -> ")[0].rstrip("/")
        if path != ".":
            items[path] = letters
    return items


def mtime_back(path, seconds):
    st = os.stat(path)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns - int(seconds * 1e9)))


# name, change to v (given b and v), our options, rsync's options, expected items, needs root
ROWS = [
    ("mode", lambda b, v: os.chmod(f"{v}/f", 0o600), [], [], {"f": ".f...p....."}, False),
    ("folder mode", lambda b, v: os.chmod(f"{v}/d", 0o700), [], [], {"d": ".d...p....."},
     False),
    ("owner", lambda b, v: os.chown(f"{v}/f", 1, -1), [], [], {"f": ".f....o...."}, True),
    ("group", lambda b, v: os.chown(f"{v}/d/e", -1, 1), [], [], {"d/e": ".f.....g..."}, True),
    ("mtime beyond the tolerance", lambda b, v: mtime_back(f"{v}/f", 3),
     ["--mtime-tolerance", "2"], ["--modify-window=2"], {"f": ".f..t......"}, False),
    ("mtime within the tolerance", lambda b, v: mtime_back(f"{v}/f", 1.5),
     ["--mtime-tolerance", "2"], ["--modify-window=2"], {}, False),
    # Times are compared to the nanosecond, as rsync compares them with a negative window.
    ("mtime by a nanosecond", lambda b, v: mtime_back(f"{v}/d/e", 1e-9), [],
     ["--modify-window=-1"],
     {"d/e": ".f..t......"}, False),
    ("xattr value", lambda b, v: (set_xattr(f"{b}/f", "user.tag", b"1"),
                                  set_xattr(f"{v}/f", "user.tag", b"2")),
     ["--metadata=xattr"], [], {"f": ".f........x"}, False),
    ("acl entry", lambda b, v: set_xattr(f"{v}/d/e", "system.posix_acl_access", EXTENDED_ACL),
     ["--metadata=acl"], [], {"d/e": ".f.......a."}, False),
    ("nothing but the default list", lambda b, v: set_xattr(f"{v}/f", "user.tag", b"1"), [], [],
     {}, False),
]


def table(top):
    for name, change, options, rsync_options, expected, needs_root in ROWS:
        if needs_root and not ROOT:
            print(f"skipped: {name} (needs root to give a file away)")
            continue
        base, verify = make_pair(top)
        try:
            change(base, verify)
        except OSError as error:
            print(f"skipped: {name} ({error})")
            continue
        chosen = options if any(o.startswith("--metadata") for o in options) else \
            ["--metadata", *options]
        got, status, out, err = ours(base, verify, chosen)
        check(got == expected, f"{name}: itemized {got}, expected {expected}")
        check(status == 0, f"{name}: exit {status}, the data is identical: {out} {err}")
        # rsync compares what -pogtXA names, more than the default list.
        if RSYNC is not None and name != "nothing but the default list":
            said = theirs(base, verify, rsync_options)
            check(got == said, f"{name}: itemized {got}, rsync itemizes {said}")
        print(f"ok: {name}")


def statuses(top):
    base, verify = make_pair(top)
    os.chmod(f"{verify}/f", 0o600)
    status, out, err = run("--metadata", base, verify)
    check(status == 0, f"metadata alone exits {status}, not 0")
    check(f"METADATA DIFFERS: {verify}/f (mode 0644 0600)" in out.splitlines(),
          f"the line names both modes, Base first: {out}")
    check("; metadata differences 1" in err, f"the summary counts it: {err}")
    status, out, err = run("--metadata", "--strict-metadata", base, verify)
    check(status == 1, f"--strict-metadata exits {status}, not 1")
    status, out, err = run(base, verify)
    check(status == 0 and "METADATA" not in out and "metadata" not in err,
          f"without --metadata nothing is said of it: {status} {out} {err}")
    # The mtime line gives both times to the nanosecond, Base first.
    os.chmod(f"{verify}/f", 0o644)
    os.utime(f"{verify}/f", ns=(0, 1_700_000_000_500_000_000))
    status, out, err = run("--metadata=mtime", base, verify)
    check(f"METADATA DIFFERS: {verify}/f (mtime 2023-11-14 22:13:20.000000000 "
          "2023-11-14 22:13:20.500000000)" in out.splitlines(), f"the mtime line: {out}")
    # A pair whose data differs is a bad file, never a metadata difference.
    with open(f"{verify}/d/e", "w") as changed:
        changed.write("other data\n")
    os.chmod(f"{verify}/d/e", 0o600)
    status, out, err = run("--metadata=mode", "--strict-metadata", base, verify)
    check(status == 1 and f"BAD FILE: {verify}/d/e" in out and "METADATA" not in out,
          f"a bad file is told as one: {status} {out}")
    check("; metadata differences 0" in err, f"and counts no metadata difference: {err}")
    # Two files compared as such.
    status, out, err = run("--metadata=mode", f"{base}/d/e", f"{verify}/d/e")
    check("METADATA" not in out, f"two files of other data: {out}")
    status, out, err = run("--metadata=mode", "--strict-metadata", f"{base}/f", f"{verify}/f")
    check(status == 0, f"two files alike: exit {status}: {out}")
    os.chmod(f"{verify}/f", 0o400)
    status, out, err = run("--metadata=mode", "--strict-metadata", f"{base}/f", f"{verify}/f")
    check(status == 1 and f"METADATA DIFFERS: {verify}/f (mode 0644 0400)" in out,
          f"two files whose modes differ: {status} {out}")
    print("ok: statuses")


def links(top):
    """With --no-follow a pair of links compares the links' own times; followed, the files'."""
    base, verify = make_pair(top)
    for side in (base, verify):
        os.symlink("f", f"{side}/l")
    os.utime(f"{base}/l", ns=(0, 1_600_000_000_000_000_000), follow_symlinks=False)
    got, status, out, err = ours(base, verify, ["--metadata=mtime", "--no-follow"])
    check(got == {"l": ".L..t......"}, f"a link's own time: {got}")
    if RSYNC is not None:
        said = theirs(base, verify, ["-l", "--no-perms", "--no-owner", "--no-group"])
        check(said == got, f"a link's own time: rsync itemizes {said}, we {got}")
    got, status, out, err = ours(base, verify, ["--metadata=mtime"])
    check(got == {}, f"a link followed compares the file it leads to: {got}")
    print("ok: links")


def link_sets(top):
    """A hard-linked set of Base files that the copy holds as separate files: each file of the
    set is told, with the links on each side. (rsync -pogtXA has no letter for it.)"""
    base, verify = make_pair(top)
    os.link(f"{base}/f", f"{base}/h")
    shutil.rmtree(verify)
    subprocess.run(["cp", "-a", base, verify], check=True)
    got, status, out, err = ours(base, verify, ["--metadata=links"])
    check(got == {}, f"a set kept whole: {got}")
    os.unlink(f"{verify}/h")
    subprocess.run(["cp", "-p", f"{verify}/f", f"{verify}/h"], check=True)
    got, status, out, err = ours(base, verify, ["--metadata=links,mode,mtime"])
    check(got == {"f": ".f.........", "h": ".f........."}, f"a set split: {got}")
    status, out, err = run("--metadata=links", base, verify)
    check(f"METADATA DIFFERS: {verify}/h (links 2 1)" in out.splitlines(), f"its line: {out}")
    status, out, err = run("--metadata", base, verify)
    check("METADATA" not in out, f"the default list leaves links out: {out}")
    print("ok: link sets")


def shown_names(top):
    """Owner, group and extended attribute names are shown as paths are: a control character
    or a line feed in one is escaped, so that it can neither forge a line nor drive a terminal.
    The owner's and group's names come from a user database of the test's own, bound over the
    machine's in a mount namespace of this command alone."""
    base, verify = make_pair(top)
    try:
        set_xattr(f"{base}/d/e", "user.a\nMISSING FILE: x", b"1")
    except OSError as error:
        print(f"skipped: an extended attribute's name ({error})")
    else:
        status, out, err = run("--metadata=xattr", base, verify)
        check(f"METADATA DIFFERS: {verify}/d/e (xattr user.a\\x0aMISSING FILE: x=31 none)"
              in out.splitlines(), f"an extended attribute's name escaped: {out}")
    if not ROOT or shutil.which("unshare") is None:
        print("skipped: owner names (needs root and unshare)")
        return
    os.chown(f"{verify}/f", 4242, 4243)
    users = os.path.join(top, "passwd")
    groups = os.path.join(top, "group")
    with open(users, "w") as out:
        out.write("root:x:0:0::/root:/bin/sh\nev\x1b]0;il\x07\rname:x:4242:4242::/:/bin/false\n")
    with open(groups, "w") as out:
        out.write("root:x:0:\ngr\toup\x7f:x:4243:\n")
    done = subprocess.run(
        ["unshare", "-m", "sh", "-c",
         'mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/group && shift 2 && exec "$@"',
         "sh", users, groups, TOOL, "--metadata=owner", base, verify],
        stdin=subprocess.DEVNULL, capture_output=True, timeout=120, env=ENV)
    if done.returncode == 1 and b"mount" in done.stderr:
        print(f"skipped: owner names ({done.stderr.decode().strip()})")
        return
    out = done.stdout.decode()
    check(f"METADATA DIFFERS: {verify}/f (owner 0(root) 4242(ev\\x1b]0;il\\x07\\x0dname); "
          "group 0(root) 4243(gr\\x09oup\\x7f))" in out.splitlines(),
          f"owner and group names escaped: {done.returncode} {out} {done.stderr.decode()}")
    print("ok: shown names")


def refusals():
    for args in (["--metadata=mode,", "b", "v"], ["--metadata=size", "b", "v"],
                 ["--metadata", "--mtime-tolerance", "x", "b", "v"]):
        status, out, err = run(*args)
        check(status == 2 and err.startswith("qorin-verify: "), f"{args} refused: {status} {err}")
    print("ok: refusals")


with tempfile.TemporaryDirectory() as top:
    table(top)
    statuses(top)
    links(top)
    link_sets(top)
    shown_names(top)
refusals()
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
