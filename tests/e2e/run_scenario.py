#!/usr/bin/env python3
"""Runs one end-to-end scenario of the POSIX quillfen against the in-process
host stand-in and checks standard output, standard error, the exit value,
the catalog file afterwards and the host's trace. The folder format is
described in quillfen_testing/scenario.py.

  run_scenario.py QUILLFEN SCENARIO_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

from quillfen_testing.check_script import arguments, report
from quillfen_testing.scenario import Scenario, fill_in, posix_exit, rename_sets, trace_lines


def run(binary, scenario, work):
    """The failures of the scenario's runs in the folder `work`."""
    failures = []
    catalog, before = scenario.copy_catalog(work)
    def adapt(text):
        return fill_in(text, work, catalog)

    args = [adapt(argument) for argument in scenario.args]
    trace = os.path.join(work, "trace.txt")
    env = dict(os.environ, LUMORA_CATALOG=catalog if scenario.active else "", LUMORA_TRACE=trace)
    want_out, want_err = scenario.expected("stdout.txt", adapt), scenario.expected("stderr.txt", adapt)
    want_exit = posix_exit(scenario.exit)
    for number in range(1, scenario.runs + 1):
        if number > 1:
            rename_sets(catalog, scenario.between_runs)
        if os.path.exists(trace):
            os.remove(trace)
        result = subprocess.run([binary] + args, env=env, capture_output=True, timeout=120)
        out = result.stdout.decode("utf-8", errors="replace")
        err = result.stderr.decode("utf-8", errors="replace")
        if number == scenario.runs and out != want_out:
            failures.append(f"run {number}: standard output differs\n--- expected\n{want_out}--- got\n{out}")
        if err != want_err:
            failures.append(f"run {number}: standard error differs\n--- expected\n{want_err}--- got\n{err}")
        if result.returncode != want_exit:
            failures.append(f"run {number}: exit value {result.returncode}, expected {want_exit}")
    failures += scenario.trace_problems(trace_lines(trace))
    return failures + scenario.catalog_problems(catalog, before)


def main():
    binary, folder = arguments(__doc__, 2)
    scenario = Scenario(folder)
    if not scenario.applies_to("posix"):
        print("not a POSIX scenario")
        return 2
    work = tempfile.mkdtemp(prefix="quillfen-e2e-")
    try:
        failures = run(binary, scenario, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report(failures, scenario.name)


if __name__ == "__main__":
    sys.exit(main())
