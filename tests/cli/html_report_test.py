#!/usr/bin/env python3
"""qorin-verify --html FILE: the report as one HTML page beside the text report, which stays as
it is; a FILE inside a tree the run verifies, a folder, or a file that is no report is refused
before the run and left as it was. The page is checked with tidy where it is installed.

Usage: html_report_test.py QORIN_VERIFY
"""
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

TOOL = os.path.abspath(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def run(*args):
    return subprocess.run([TOOL, "--no-progress", *args], capture_output=True, timeout=120)


class Page(html.parser.HTMLParser):
    """What a reader of the page meets: the rows' cells, and anything fetched from outside."""

    def __init__(self):
        super().__init__()
        self.rows, self.outside, self.cell, self.in_head = [], [], None, False

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("src", "href") and value and not value.startswith("#"):
                self.outside.append(value)
        if tag == "link":
            self.outside.append(dict(attrs).get("href", "<link>"))
        if tag == "tr" and not self.in_head:
            self.rows.append([])
        if tag == "thead":
            self.in_head = True
        if tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "thead":
            self.in_head = False
        if tag == "td" and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as f:
        page.feed(f.read())
    return page


def main():
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        write("base/same.txt", b"same\n")
        write("base/docs/<b>&amp;.txt", b"abcdef")
        write("base/gone.txt", b"gone\n")
        write("copy/same.txt", b"same\n")
        write("copy/docs/<b>&amp;.txt", b"abcXef")
        write("copy/extra.txt", b"extra\n")

        # The page beside the text report, which is the same with or without it.
        plain = run("base", "copy")
        done = run("--html", "report.html", "base", "copy")
        check(done.returncode == 1, f"a run with problems exits {done.returncode}")
        check(done.stdout.splitlines()[1:-1] == plain.stdout.splitlines()[1:-1],
              f"the text report changed: {done.stdout!r}")
        check(done.stderr == plain.stderr, f"stderr changed: {done.stderr!r}")
        page = read_page("report.html")
        text = open("report.html", encoding="utf-8").read()
        check(text.startswith("<!DOCTYPE html>"), "not a page")
        begin = done.stdout.decode().splitlines()[0]
        check(begin.split(" - ")[0] in text, f"no begin line in {text[:400]}")
        check("VERIFICATION COMPLETE" in text, "no closing line")
        check("Base Path: base<br>" in text and "Verify Path: copy</p>" in text, "no paths")
        kinds = sorted(row[0] for row in page.rows)
        check(kinds == ["Bad file", "Extra file", "Missing file"], f"rows {page.rows}")
        bad = [row for row in page.rows if row[0] == "Bad file"]
        check(bad and bad[0][1] == "docs/<b>&amp;.txt", f"the bad file's path: {bad}")
        check("<b>&amp;" not in text, "a name written into the page unescaped")
        check("<svg" in text and "<script>" in text, "no picture or filter in the page")
        check(page.outside == [], f"the page reaches outside itself: {page.outside}")

        if shutil.which("tidy"):
            tidy = subprocess.run(["tidy", "-q", "-e", "report.html"], capture_output=True)
            # 0: clean, 1: warnings, 2: errors.
            check(tidy.returncode == 0, f"tidy: {tidy.stderr.decode()}")
        else:
            print("tidy not installed: the page is not validated")

        # A report from before is replaced; a two-file run writes one too.
        done = run("--html", "report.html", "base/same.txt", "copy/same.txt")
        check(done.returncode == 0, f"two equal files exit {done.returncode}: {done.stderr!r}")
        page = read_page("report.html")
        check(page.rows == [], f"rows of an identical pair: {page.rows}")

        # Refused before the run, each leaving every file as it was.
        write("notes.txt", b"my notes\n")
        os.mkdir("folder")
        os.symlink("base", "link.to.base")
        refusals = [
            (["--html", "base/report.html", "base", "copy"], "base/report.html", "inside"),
            (["--html", "copy/docs/r.html", "base", "copy"], "copy/docs/r.html", "inside"),
            (["--html", "link.to.base/r.html", "base", "copy"], "base/r.html", "inside"),
            (["--html", "copy/same.txt", "base/same.txt", "copy/same.txt"], None, "inside"),
            (["--html", "notes.txt", "base", "copy"], None, "not an HTML report"),
            (["--html", "folder", "base", "copy"], None, "folder"),
            (["--html", "no/such/r.html", "base", "copy"], "no/such/r.html", "No such file"),
        ]
        for args, absent, why in refusals:
            before = {p: open(p, "rb").read() for p in ("notes.txt", "copy/same.txt")}
            done = run(*args)
            err = done.stderr.decode()
            check(done.returncode == 2 and why in err and done.stdout == b"",
                  f"{args}: exit {done.returncode}, {err!r}, {done.stdout!r}")
            check(absent is None or not os.path.exists(absent), f"{args}: {absent} written")
            for p, data in before.items():
                check(open(p, "rb").read() == data, f"{args}: {p} changed")
        check(sorted(os.listdir("base")) == ["docs", "gone.txt", "same.txt"], "base changed")

        # A page that cannot be written is trouble, said after the report.
        if os.path.exists("/dev/full"):
            done = run("--html", "/dev/full", "base", "copy")
            err = done.stderr.decode()
            check(done.returncode == 2 and "cannot be written" in err and b"BAD FILE" in done.stdout,
                  f"/dev/full: exit {done.returncode}, {err!r}")

        # A run against a checksum list takes it too.
        with open("list", "wb") as f:
            subprocess.run([TOOL, "--snapshot", "-", "base"], stdout=f, stderr=subprocess.DEVNULL,
                           check=True)
        done = run("--html", "against.html", "--against", "list", "copy")
        check(done.returncode == 1, f"against: exit {done.returncode}: {done.stderr!r}")
        kinds = sorted(row[0] for row in read_page("against.html").rows)
        check("Missing file" in kinds and "Bad file" in kinds, f"against rows {kinds}")
        check("Checksum list: list<br>" in open("against.html", encoding="utf-8").read(),
              "against: the list is not named")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


main()
