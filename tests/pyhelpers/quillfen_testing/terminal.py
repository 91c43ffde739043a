"""A program on a pseudo-terminal, and the titles a run shows there: the
same checks for the console under Wine (tests/wine/console-wine) and the
POSIX terminal (tests/e2e/posix_process.py)."""
import os
import pty
import select
import time

# Calls held in the load, the listing and the keyword pass, so every phase's
# title shows long enough to be seen, the last long enough for the title to
# say that the host is slow to answer.
HELD_CALLS = [{"call": "IHostMediaSets::Count", "nth": 2, "hold": 700},
              {"call": "IHostMediaSet::Level", "nth": 2, "hold": 700},
              {"call": "IHostAnnotations::Keywords", "nth": 2, "hold": 3500}]


def run_on_terminal(argv, env, timeout, child_setup=None, seen=None):
    """Runs argv with a new pseudo-terminal as its terminal, child_setup()
    first in the child. Gives the bytes the terminal received, each chunk
    also passed to seen(chunk, pid) as it came, and the exit value; raises
    TimeoutError when the program has not ended within `timeout` seconds."""
    pid, fd = pty.fork()
    if pid == 0:
        if child_setup:
            child_setup()
        os.execvpe(argv[0], argv, env)
    received, deadline, status = b"", time.monotonic() + timeout, None
    try:
        while True:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{' '.join(argv)} did not end on its terminal within {timeout} s")
            if not select.select([fd], [], [], 0.05)[0]:
                if status is not None:  # it has ended, and what it wrote is read
                    break
                ended, code = os.waitpid(pid, os.WNOHANG)
                status = code if ended else None
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the terminal's other side has closed
                break
            if not chunk:
                break
            received += chunk
            if seen:
                seen(chunk, pid)
    finally:
        if status is None:
            status = os.waitpid(pid, 0)[1]
        os.close(fd)
    return received, os.waitstatus_to_exitcode(status)


def title_problems(titles, wanted):
    """titles: (seconds, title) as they came. Each wanted text shows in a
    title, and the title never stands still for more than 2.6 s."""
    shown = [title for _, title in titles]
    problems = [f"no title shows {text!r}: {shown}" for text in wanted if not any(text in title for title in shown)]
    gaps = [later - earlier for (earlier, _), (later, _) in zip(titles, titles[1:])]
    if not gaps or max(gaps) > 2.6:
        problems.append(f"the title stood still for {max(gaps or [0]):.1f} s: {titles}")
    return problems
