#!/usr/bin/env python3
"""A hierarchy 10,000 levels deep, every set but the deepest skipped, must
load, print, get its keywords and be destroyed without exhausting the stack.

  deep_hierarchy.py QUILLFEN [DEPTH]
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from quillfen_testing.host_operations import NAME
from quillfen_testing.make_catalog import build
from quillfen_testing.check_script import arguments, report


def main():
    binary, *depth = arguments(__doc__, 1, 2)
    depth = int(depth[0]) if depth else 10000
    with tempfile.TemporaryDirectory(prefix="quillfen-deep-") as work:
        catalog = os.path.join(work, "deep.json")
        trace = os.path.join(work, "trace.txt")
        pathlib.Path(catalog).write_text(json.dumps(build(1, depth, 0, 0, skip_ancestors=True)), encoding="utf-8")
        env = dict(os.environ, LUMORA_CATALOG=catalog, LUMORA_TRACE=trace)
        result = subprocess.run([binary, catalog], env=env, capture_output=True, timeout=600)
        lines = result.stdout.decode("utf-8").splitlines()
        failures = []
        if result.returncode != 0:
            failures.append(f"exit value {result.returncode}: {result.stderr.decode('utf-8', 'replace')}")
        if lines[6:7] != ["Media Set Root Entries: 1"]:
            failures.append(f"root entries line: {lines[6:7]}")
        if len(lines) != 7 + 5 * depth:
            failures.append(f"{len(lines)} report lines, expected {7 + 5 * depth}")
        if lines and lines[-5:] != [f"Media Set Index: {depth}", f"Media Set Name: S{depth}",
                                    f"Media Set Level: {depth}", f"Media Set Parent: {depth - 1}",
                                    "Media Set Children: 0"]:
            failures.append(f"deepest block: {lines[-5:]}")
        calls = pathlib.Path(trace).read_text(encoding="utf-8").splitlines()
        if calls[-1] != "references held by clients: 0":
            failures.append(f"trace ends with {calls[-1]!r}")
        climbs = sum(1 for line in calls if line.endswith(NAME.kSetParent))
        if climbs != depth:
            failures.append(f"{climbs} parent calls: the load should climb the one chain once")
        return report(failures, f"a hierarchy {depth} levels deep")


if __name__ == "__main__":
    sys.exit(main())
