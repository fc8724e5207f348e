#!/usr/bin/env python3
"""qorin-verify --against LIST TREE with a list of a million files: the run's own peak resident
memory stays at most 128 MiB, and it reports exactly the two bad files, the missing file and
the extra file of the tree.

The tree holds 1,000,000 small files in 1,000 folders; the list is written here, with the
checksums of the files' contents. Skipped (77) where the file system cannot take them.

Usage: against_memory_test.py QORIN_VERIFY
"""
import hashlib
import multiprocessing
import os
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
FOLDERS = 1000
FILES_PER_FOLDER = 1000
BOUND_KIB = 128 * 1024


def content(folder, index):
    return b"%d/%d " % (folder, index) * (1 + index % 40)


def file_name(folder, index):
    return "file_%07d.dat" % (folder * FILES_PER_FOLDER + index)


def make_folders(args):
    root, first, last = args
    for folder in range(first, last):
        path = os.path.join(root, "d%02d" % (folder // 50), "s%04d" % folder)
        os.makedirs(path)
        fd = os.open(path, os.O_RDONLY)
        try:
            for index in range(FILES_PER_FOLDER):
                out = os.open(file_name(folder, index), os.O_WRONLY | os.O_CREAT | os.O_EXCL,
                              0o644, dir_fd=fd)
                os.write(out, content(folder, index))
                os.close(out)
        finally:
            os.close(fd)


def write_list(path, skip_checksum, missing):
    with open(path, "w") as out:
        for folder in range(FOLDERS):
            for index in range(FILES_PER_FOLDER):
                name = "d%02d/s%04d/%s" % (folder // 50, folder, file_name(folder, index))
                digest = hashlib.sha256(content(folder, index)).hexdigest()
                if name in skip_checksum:
                    digest = hashlib.sha256(b"not " + content(folder, index)).hexdigest()
                out.write("%s  %s\n" % (digest, name))
        out.write("%s  %s\n" % (hashlib.sha256(b"gone").hexdigest(), missing))


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        stats = os.statvfs(work)
        if stats.f_favail < 1.2 * FOLDERS * FILES_PER_FOLDER or \
                stats.f_bavail * stats.f_frsize < 8 << 30:
            print("skipped: the file system cannot take a million files")
            return 77
        tree = os.path.join(work, "tree")
        step = FOLDERS // 8
        with multiprocessing.Pool(8) as pool:
            pool.map(make_folders, [(tree, first, first + step)
                                    for first in range(0, FOLDERS, step)])
        with open(os.path.join(tree, "d05", "s0260", "extra"), "wb") as out:
            out.write(b"extra")
        bad = ["d00/s0001/file_0001001.dat", "d08/s0410/file_0410410.dat"]
        listed = os.path.join(work, "list.sha256")
        write_list(listed, set(bad), "d03/s0170/gone")

        with open(os.path.join(work, "out.txt"), "wb") as out:
            run = subprocess.Popen([TOOL, "--against", listed, tree], stdout=out,
                                   stderr=subprocess.PIPE)
            _, status, usage = os.wait4(run.pid, 0)
            run.returncode = os.waitstatus_to_exitcode(status)
        with open(os.path.join(work, "out.txt"), encoding="utf-8", errors="replace") as out:
            lines = out.read().splitlines()
        problems = sorted(line for line in lines if line.split(":")[0] in
                          ("BAD FILE", "MISSING FILE", "EXTRA FILE"))
        expected = sorted(["BAD FILE: %s/%s" % (tree, bad[0]),
                           "BAD FILE: %s/%s" % (tree, bad[1]),
                           "MISSING FILE: %s/d03/s0170/gone" % tree,
                           "EXTRA FILE: %s/d05/s0260/extra" % tree])
        if run.returncode != 1:
            failures.append("exit status %d, not 1" % run.returncode)
        if problems != expected:
            failures.append("problem lines %r, not %r" % (problems, expected))
        peak = usage.ru_maxrss  # KiB on Linux
        print("peak resident memory: %d KiB (%.1f MiB)" % (peak, peak / 1024))
        if peak > BOUND_KIB:
            failures.append("peak resident memory %d KiB, more than %d KiB" % (peak, BOUND_KIB))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
