#!/usr/bin/env python3
"""The POSIX process in the states a parent can leave it in: file names that
are not UTF-8, standard streams closed, a reader that has gone away, a
terminal that shows its title and sends it SIGINT. Each case runs the real
quillfen against the in-process host on a fresh catalog and checks the exit
value, the message, the catalog and the host's trace; on a terminal, the
titles the run shows, how often they change, and that the terminal's own
title is put back.

  posix_process.py QUILLFEN
"""
import json
import os
import pathlib
import re
import signal
import shutil
import subprocess
import sys
import tempfile
import time

from quillfen_testing.check_script import arguments, report
from quillfen_testing.terminal import HELD_CALLS, run_on_terminal, title_problems

CATALOG = {
    "sets": [{"index": 3, "name": "A", "items": [1]}],
    "items": [{"id": 1, "keywords": "beach"}],
}
WRITTEN = "beach;{Root}{A}"
MISMATCH = "Active catalog does not match requested catalog\n"


def closed_reader():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


# name, the active catalog's file name, the argument's file name, descriptors
# to close in the child, where standard output and error go, and what must follow.
CASES = [
    ("non-UTF-8 name matches itself", b"caf\xe9.json", b"caf\xe9.json", (), None, None, 0, "", WRITTEN),
    ("non-UTF-8 names that differ", b"caf\xe9.json", b"caf\xe8.json", (), None, None, 5, MISMATCH, "beach"),
    ("standard output closed", b"photos.json", b"photos.json", (1,), None, None, 0, "", WRITTEN),
    ("all three standard streams closed", b"photos.json", b"photos.json", (0, 1, 2), None, None, 0, None, WRITTEN),
    ("report reader gone away", b"photos.json", b"photos.json", (), "closed", None, 0, "", WRITTEN),
    ("message reader gone away", b"photos.json", b"other.json", (), None, "closed", 5, None, "beach"),
]


def run_case(binary, work, case):
    name, active, argument, close, out, err, exit_value, message, keywords = case
    folder = os.path.join(work, name.replace(" ", "_")).encode()
    os.makedirs(folder)
    for file_name in {active, argument}:
        with open(os.path.join(folder, file_name), "w", encoding="utf-8") as handle:
            json.dump(CATALOG, handle)
    catalog, trace = os.path.join(folder, active), os.path.join(folder, b"trace.txt")
    env = {**os.environb, b"LUMORA_CATALOG": catalog, b"LUMORA_TRACE": trace}
    stdout = closed_reader() if out == "closed" else subprocess.PIPE
    stderr = closed_reader() if err == "closed" else subprocess.PIPE

    def close_descriptors():
        for fd in close:
            os.close(fd)

    result = subprocess.run([binary.encode(), os.path.join(folder, argument)], env=env, stdout=stdout, stderr=stderr,
                            preexec_fn=close_descriptors, timeout=60)
    for handle in (stdout, stderr):
        if isinstance(handle, int) and handle >= 0:
            os.close(handle)
    failures = []
    if result.returncode != exit_value:
        failures.append("exit value %s, expected %s" % (result.returncode, exit_value))
    if message is not None and (result.stderr or b"").decode("utf-8", "replace") != message:
        failures.append("standard error %r, expected %r" % (result.stderr, message))
    with open(catalog, encoding="utf-8") as handle:
        got = json.load(handle)["items"][0].get("keywords")
    if got != keywords:
        failures.append("keyword list %r, expected %r" % (got, keywords))
    lines = open(trace, "rb").read().splitlines() if os.path.exists(trace) else []
    if not lines or lines[-1] != b"references held by clients: 0" or any(not b" " in l for l in lines):
        failures.append("the host's trace holds something else than calls: %r" % lines[-3:])
    if any(line.startswith(b"Application Name") for line in lines):
        failures.append("the report was written into the host's trace")
    if active == argument and not close and out is None:
        shown = b"Catalog Path: " + catalog + b"\n"
        if shown not in result.stdout:
            failures.append("the report does not show the catalog's path as its bytes: %r" % result.stdout)
    return ["%s: %s" % (name, failure) for failure in failures]


TERMINAL_CATALOG = {
    "sets": [{"index": i, "name": "S%d" % i, "items": [i]} for i in (1, 2, 3)],
    "items": [{"id": i, "keywords": "k"} for i in (1, 2, 3)],
    "faults": HELD_CALLS,
}
PUSH_TITLE, POP_TITLE = b"\x1b[22;0t", b"\x1b[23;0t"
TITLE = re.compile(rb"\x1b\]0;([^\x07]*)\x07")
STOP_LINE = re.compile(rb"Stopped: \d of 3 media sets have their keywords; run Quillfen again to finish")


def on_terminal(binary, folder, signals=0):
    """Runs quillfen with a pseudo-terminal as its terminal and standard
    error; standard output goes to a file. With `signals`, that many SIGINTs
    are sent once the keyword pass shows in the title. Gives the exit value
    and the terminal's bytes, each title with the time it arrived."""
    catalog = os.path.join(folder, "terminal.json")
    pathlib.Path(catalog).write_text(json.dumps(TERMINAL_CATALOG), encoding="utf-8")
    env = dict(os.environ, LUMORA_CATALOG=catalog, LUMORA_TRACE=os.path.join(folder, "terminal-trace.txt"))
    titles, sent, started = [], 0, time.monotonic()

    def seen(chunk, pid):
        nonlocal sent
        titles.extend((time.monotonic() - started, title.decode()) for title in TITLE.findall(chunk))
        if sent < signals and any("% done" in title for _, title in titles):
            os.kill(pid, signal.SIGINT)
            sent += 1
            time.sleep(0.05)

    with open(os.path.join(folder, "terminal-stdout.txt"), "wb") as out:
        received, value = run_on_terminal([binary, catalog], env, 60, lambda: os.dup2(out.fileno(), 1), seen)
    return value, received, titles, time.monotonic() - started


def terminal_cases(binary, work):
    failures = []
    folder = os.path.join(work, "terminal")
    os.makedirs(folder)
    value, received, titles, _ = on_terminal(binary, folder)
    if value != 0:
        failures.append("exit value %s on a terminal" % value)
    if not (received.startswith(PUSH_TITLE) and received.rstrip(b"\r\n").endswith(POP_TITLE)):
        failures.append("the terminal's title was not saved first and put back last: %r" % received[-60:])
    failures += title_problems(titles, ["reading media sets, 1 of 3", "listing the hierarchy, 1 of 3",
                                        "% done, set 2 of 3", "waiting for Lumora to answer (2 s) - "])
    # Asked once, the run ends at its next host call; a second request ends
    # the process at once, while the host still holds its call.
    for signals, took_at_most in ((1, 30), (2, 3.0)):
        value, received, titles, took = on_terminal(binary, folder, signals)
        if value != 199:
            failures.append("after %d SIGINT: exit value %s, expected 199" % (signals, value))
        if received.rstrip(b"\r\n").rfind(POP_TITLE) < received.rfind(b"\x1b]0;"):
            failures.append("after %d SIGINT the terminal's title was not put back" % signals)
        if signals == 1 and not (STOP_LINE.search(received) and titles[-1][1] == "Quillfen: stopping"):
            failures.append("a stopped run said %r with the title %r" % (received[-160:], titles[-1:]))
        if took > took_at_most:
            failures.append("after %d SIGINT the run took %.1f s" % (signals, took))
    return ["on a terminal: " + failure for failure in failures]


def main():
    [binary] = arguments(__doc__, 1)
    work = tempfile.mkdtemp(prefix="quillfen-process-")
    failures = []
    try:
        for case in CASES:
            failures += run_case(binary, work, case)
        failures += terminal_cases(binary, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, "the process's states")


if __name__ == "__main__":
    sys.exit(main())
