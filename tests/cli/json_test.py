#!/usr/bin/env python3
"""qorin-verify --json: every line of standard output is one JSON object, parsed here with a
real parser. Names with quotes, backslashes, control bytes and invalid UTF-8 come back byte
for byte through path/path_bytes; the bad files say why; the end says how the run ended; and
the counters and the exit status are those of the same run without --json.

Usage: json_test.py QORIN_VERIFY
"""
import base64
import json
import os
import re
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    done = subprocess.run([TOOL, *args], stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr


def parsed(name, stdout):
    """Every line of stdout as an object; a line that does not parse is a failure."""
    objects = []
    for number, line in enumerate(stdout.split(b"\n")[:-1], 1):
        try:
            objects.append(json.loads(line.decode("utf-8")))
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            failures.append(f"{name}: line {number} is not JSON ({error}): {line!r}")
    check(stdout.endswith(b"\n"), f"{name}: the last line has no line end")
    return objects


def name_bytes(obj, key):
    """The exact bytes of a name: base64 in key_bytes when it is not UTF-8, else the string."""
    if key + "_bytes" in obj:
        return base64.b64decode(obj[key + "_bytes"], validate=True)
    return obj[key].encode("utf-8")


def summary_counters(stderr):
    """The counters of the plain summary line, None for "-"."""
    line = stderr.decode(errors="replace").splitlines()[-1]
    counters = {}
    for counter in re.split(r"[,;] ", line):
        name, value = counter.rsplit(" ", 1)
        counters[name.replace(" ", "_")] = None if value == "-" else int(value)
    return counters


def compare_with_plain(name, args):
    """Runs args with and without --json; checks the JSON run's shape and agreement."""
    status, out, err = run("--json", *args)
    plain_status, plain_out, plain_err = run(*args)
    objects = parsed(name, out)
    check(status == plain_status, f"{name}: exit status {status} with --json, {plain_status} without")
    if len(objects) < 3:
        failures.append(f"{name}: too few objects: {objects}")
        return objects, status
    check(objects[0]["type"] == "begin", f"{name}: first object {objects[0]}")
    check(objects[-2]["type"] == "end", f"{name}: next to last object {objects[-2]}")
    check(objects[-1]["type"] == "summary", f"{name}: last object {objects[-1]}")
    # One object for each report line, the end's text the plain closing line.
    plain_lines = plain_out.decode(errors="replace").splitlines()
    check(len(objects) == len(plain_lines) + 1,
          f"{name}: {len(objects)} objects for {len(plain_lines)} report lines")
    masked = [re.sub(r"\(.*?\)", "(TIME)", text) for text in (objects[-2]["text"], plain_lines[-1])]
    check(masked[0] == masked[1], f"{name}: end text {masked[0]!r}, plain {masked[1]!r}")
    summary = objects[-1]
    for key, value in summary_counters(plain_err).items():
        check(summary.get(key, "absent") == value,
              f"{name}: summary {key} is {summary.get(key, 'absent')!r}, plain {value!r}")
    check(isinstance(summary["bytes_compared"], int) and summary["bytes_compared"] >= 0,
          f"{name}: bytes_compared {summary['bytes_compared']!r}")
    check(isinstance(summary["elapsed_seconds"], (int, float)) and summary["elapsed_seconds"] >= 0,
          f"{name}: elapsed_seconds {summary['elapsed_seconds']!r}")
    check(summary["mode"] == ("quick" if "--quick" in args else "full"), f"{name}: mode {summary}")
    check(summary.get("quick") is ("--quick" in args), f"{name}: quick {summary}")
    # A quick check says so in a note before its closing line, and only a quick check.
    quick_notes = [o for o in objects if o.get("type") == "note" and "QUICK CHECK" in o.get("text", "")]
    closing = next((o for o in objects if "outcome" in o), {})
    compared = closing.get("outcome") in ("completed", "stopped")
    check(len(quick_notes) == (1 if "--quick" in args and compared else 0),
          f"{name}: quick-check notes {quick_notes}")
    check(summary["source"] == ("device" if "--from-device" in args else "cache"),
          f"{name}: source {summary}")
    # The reasons on stderr are those of the plain run; only the summary line differs.
    check(err == plain_err, f"{name}: stderr differs from the plain run's: {err!r} {plain_err!r}")
    return objects, status


def write(path, data):
    if os.path.dirname(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        # Names a report line cannot carry as they are, each missing from the copy, and one
        # extra there; invalid UTF-8 of each length modulo 3, for every base64 padding.
        odd = [b'quote"d', b"back\\slash", b"control\x01\x1b[31m", b"line\nfeed", b"tab\there",
               "caf\u00e9 \u65e5\u672c".encode(), b"\xff", b"x\xfe\xff", b"ab\xc3(",
               b"surrogate\xed\xa0\x80", b"overlong\xc0\xaf"]
        for name in odd:
            write(b"names/" + name, b"x")
        write(b"names/sub\xff/inner", b"y")
        os.makedirs(b"names.copy/extra\x80")
        write(b"names.copy/plain", b"p")
        write(b"names/plain", b"p")
        objects, status = compare_with_plain("names", ["names", "names.copy"])
        check(status == 1, f"names: exit status {status}")
        expected = {("missing_file", b"names.copy/" + n, n) for n in odd}
        expected |= {("missing_folder", b"names.copy/sub\xff", b"sub\xff"),
                     ("missing_file", b"names.copy/sub\xff/inner", b"sub\xff/inner"),
                     ("extra_folder", b"names.copy/extra\x80", b"extra\x80")}
        seen = set()
        for obj in objects[1:-2]:
            path, relative = name_bytes(obj, "path"), name_bytes(obj, "relative")
            seen.add((obj["type"], path, relative))
            valid = True
            try:
                path.decode("utf-8")
            except UnicodeDecodeError:
                valid = False
            check(("path_bytes" in obj) != valid,
                  f"names: path_bytes {'missing' if not valid else 'given'} for {path!r}: {obj}")
            if valid:
                check(obj["path"] == path.decode("utf-8"), f"names: path {obj['path']!r}")
        check(seen == expected, f"names: problems {sorted(seen ^ expected)} differ")

        # Bad files, each with its reason; a dangling link cannot be opened.
        write(b"bad/differs", b"abc")
        write(b"bad.copy/differs", b"abd")
        write(b"bad/size", b"abc")
        write(b"bad.copy/size", b"abcd")
        write(b"bad/unreadable", b"abc")
        os.symlink("nowhere", "bad.copy/unreadable")
        for options in ([], ["--quick"], ["--from-device"]):
            name = " ".join(["bad", *options])
            objects, status = compare_with_plain(name, [*options, "bad", "bad.copy"])
            check(status == 2, f"{name}: exit status {status}")
            reasons = {obj["relative"]: obj for obj in objects if obj["type"] == "bad_file"}
            for relative in ("differs", "size", "unreadable"):
                obj = reasons.get(relative, {})
                check(obj.get("reason") == relative and obj.get("path") == "bad.copy/" + relative,
                      f"{name}: {relative}: {obj}")
            obj = reasons.get("unreadable", {})
            check(obj.get("error") == "No such file or directory" and
                  obj.get("failed_path") == "bad.copy/unreadable", f"{name}: unreadable: {obj}")
            check("error" not in reasons.get("differs", {}), f"{name}: an error for differs")
            check(objects[-2].get("outcome") == "completed", f"{name}: end {objects[-2]}")

        # A link to its own folder on both sides: a note on each, never followed.
        for tree in ("looped", "looped.copy"):
            os.makedirs(f"{tree}/loop")
            os.symlink(".", f"{tree}/loop/l")
            write(f"{tree}/a.txt".encode(), b"a")
        for options in ([], ["--keep-going"]):
            name = " ".join(["looped", *options])
            objects, status = compare_with_plain(name, [*options, "looped", "looped.copy"])
            check(status == 0, f"{name}: exit status {status}")
            notes = [obj for obj in objects if obj["type"] == "note"]
            check(notes == [{"type": "note", "text": f"NOTE: LINK LOOP NOT FOLLOWED: {tree}/loop/l"}
                            for tree in ("looped", "looped.copy")], f"{name}: {notes}")
            check(objects[-2].get("outcome") == "completed", f"{name}: end {objects[-2]}")

        # Runs that end before anything is compared.
        write(b"same", b"s")
        write(b"same.copy", b"s")
        nowhere = ("No such file or directory", "nothing")
        character = ("a character device, not a file, a folder or a disk", "/dev/null")
        for args, outcome, status_wanted, reason in (
                (["same", "same.copy"], "completed", 0, None),
                (["nothing", "same"], "base_unreadable", 2, nowhere),
                (["same", "nothing"], "verify_unreadable", 2, nowhere),
                (["/dev/null", "same"], "base_unreadable", 2, character),
                (["same", "names"], "file_against_folder", 2, None)):
            name = " ".join(args)
            objects, status = compare_with_plain(name, args)
            check(status == status_wanted, f"{name}: exit status {status}")
            end = objects[-2] if len(objects) >= 2 else {}
            check(end.get("outcome") == outcome, f"{name}: end {end}")
            check((end.get("error"), end.get("failed_path")) == (reason or (None, None)),
                  f"{name}: end {end}")
        # Against a checksum list, the list playing BASE; a snapshot writes no JSON.
        status, _, err = run("--snapshot", "bad.sha256", "bad")
        check(status == 0, f"snapshot: exit status {status}: {err!r}")
        write(b"bad.copy/differs", b"abc")  # now equal to the original
        objects, status = compare_with_plain("against", ["--against", "bad.sha256", "bad.copy"])
        bad = sorted(obj["relative"] for obj in objects if obj["type"] == "bad_file")
        check(bad == ["size", "unreadable"], f"against: bad files {bad}")
        check(objects[-2].get("outcome") == "completed", f"against: end {objects[-2:]}")
        check((objects[0].get("list"), "base" in objects[0]) == ("bad.sha256", False),
              f"against: begin {objects[0]}")
        status, out, err = run("--json", "--snapshot", "list.sha256", "bad")
        check(status == 2 and out == b"" and b"--json cannot be used with --snapshot" in err,
              f"--json --snapshot: exit status {status}, {out!r}, {err!r}")
        # Excludes: the begin lists the patterns, each with its exact bytes where one is not
        # UTF-8, and each pattern gets an object with the entries it took on both sides (4:
        # two files and a folder of names, the folder of names.copy).
        write(b"names.copy/sub\xff/inner", b"y")
        excludes = [b"*\xff", "caf\u00e9*".encode(), b"nothing"]
        args = [arg for pattern in excludes for arg in (b"--exclude", pattern)]
        objects, _ = compare_with_plain("excludes", [*args, b"names", b"names.copy"])
        begin = objects[0]
        check(begin.get("excludes") == ["*\ufffd", "caf\u00e9*", "nothing"] and
              [base64.b64decode(b) for b in begin.get("excludes_bytes", [])] == excludes,
              f"excludes: begin {begin}")
        taken = [(obj["pattern"], obj["entries"], obj["text"]) for obj in objects
                 if obj["type"] == "excluded"]
        # The text is the report line, with the byte that is not UTF-8 shown as \xff.
        check(taken == [("*\ufffd", 4, "NOTE: EXCLUDED 4 ENTRIES MATCHING *\\xff ....."),
                        ("caf\u00e9*", 1, "NOTE: EXCLUDED 1 ENTRY MATCHING caf\u00e9* ....."),
                        ("nothing", 0, "NOTE: EXCLUDED 0 ENTRIES MATCHING nothing .....")],
              f"excludes: {taken}")
        check(not any(b"sub\xff" in name_bytes(obj, "path") for obj in objects[1:-2]
                      if "path" in obj), f"excludes: an excluded entry reported: {objects}")
        _, out, _ = run("--json", "same", "same.copy")
        check("excludes" not in json.loads(out.splitlines()[0]), "no excludes: begin lists some")

        # A two-file run has no folder counters.
        _, out, _ = run("--json", "same", "same.copy")
        summary = json.loads(out.splitlines()[-1])
        check(summary["base_folders"] is None and summary["base_files"] == 1 and
              summary["bytes_compared"] == 1, f"two files: summary {summary}")

        # A note: files on a memory file system have no medium below the cache.
        with open("/proc/mounts") as mounts:
            shm_is_memory = any(line.split()[1:3] == ["/dev/shm", "tmpfs"] for line in mounts)
        if shm_is_memory:
            with tempfile.TemporaryDirectory(dir="/dev/shm") as shm:
                write(os.path.join(shm, "a", "f").encode(), b"f")
                write(os.path.join(shm, "b", "f").encode(), b"f")
                args = ["--from-device", os.path.join(shm, "a"), os.path.join(shm, "b")]
                objects, _ = compare_with_plain("note", args)
                notes = [obj for obj in objects if obj["type"] == "note"]
                check(len(notes) == 1 and notes[0]["text"].startswith("NOTE: 1 FILE OF Verify Path WAS READ"),
                      f"note: {notes}")

    for failure in failures:
        print("FAIL:", failure)
    print("PASS" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
