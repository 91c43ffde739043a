"""Runs of one catalog with faults added, as the sweeps need: the POSIX
quillfen (or its allocation-failure build) against the in-process host
stand-in here, Quillfen.exe under Wine in tests/wine/sweep-wine."""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from quillfen_testing.check_script import arguments
from quillfen_testing.scenario import posix_exit, trace_lines
from quillfen_testing.sweep_oracle import RunResult

TIMEOUT = 60


class Runs:
    """One work folder per catalog, its catalog and trace at the same paths in
    every run: so runs of one catalog make the same allocations in the same
    order."""

    def __init__(self, source, work):
        self.original = json.loads(pathlib.Path(source).read_text(encoding="utf-8"))
        self.work = work
        self.catalog = os.path.join(work, "catalog.json")
        self.trace = os.path.join(work, "trace.txt")
        self.clean_ends = {}  # see check_convergence

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def _prepare(self, content, faults):
        """Writes `content` (a catalog as JSON data) with `faults` added to its
        scripted failures, and clears the last run's trace."""
        content = dict(content)
        if faults:
            content["faults"] = list(content.get("faults", [])) + list(faults)
        pathlib.Path(self.catalog).write_text(json.dumps(content, indent=2, ensure_ascii=False), encoding="utf-8")
        if os.path.exists(self.trace):
            os.remove(self.trace)

    def _result(self, exit_value, out, err, timed_out=False, signal=None):
        catalog_text = pathlib.Path(self.catalog).read_bytes().decode("utf-8", "replace")
        return RunResult(exit_value, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"),
                         trace_lines(self.trace), catalog_text, timed_out, signal)


class PosixRuns(Runs):
    exit_of = staticmethod(posix_exit)

    def __init__(self, binary, source, prefix):
        super().__init__(source, tempfile.mkdtemp(prefix=prefix))
        self.binary = os.path.abspath(binary)

    def run(self, content, faults=(), env=None):
        self._prepare(content, faults)
        environment = dict(os.environ, LUMORA_CATALOG=self.catalog, LUMORA_TRACE=self.trace, **(env or {}))
        try:
            completed = subprocess.run([self.binary, self.catalog], env=environment, capture_output=True,
                                       timeout=TIMEOUT)
        except subprocess.TimeoutExpired as expired:
            return self._result(None, expired.stdout or b"", expired.stderr or b"", timed_out=True)
        code = completed.returncode
        return self._result(code, completed.stdout, completed.stderr, signal=-code if code < 0 else None)


def without_faults(catalog):
    catalog = dict(catalog)
    catalog.pop("faults", None)
    return catalog


def check_convergence(check, runs, clean, result):
    """A clean run over what the faulted run left ends where the clean run did.
    A clean run's end depends on its catalog alone, so each catalog that
    faulted runs leave is run once: most leave the catalog as they found it,
    or as another position left it."""
    left = without_faults(result.catalog())
    key = json.dumps(left, sort_keys=True)
    if key not in runs.clean_ends:
        runs.clean_ends[key] = without_faults(runs.run(left).catalog())
    check.require(runs.clean_ends[key] == without_faults(clean.catalog()),
                  "a clean run over the catalog it left does not give the clean run's catalog")


def sweep_main(usage, sweep_catalog, prefix, what):
    """The command line of a sweep: BINARY CATALOG...; one line per catalog,
    then its problems; non-zero when there are any."""
    binary, *catalogs = arguments(usage, 2, sys.maxsize)
    failures = 0
    for catalog in catalogs:
        name = os.path.basename(os.path.dirname(catalog)) if os.path.basename(catalog) == "catalog.json" \
            else os.path.basename(catalog)
        runs = PosixRuns(binary, catalog, prefix)
        try:
            problems, count = sweep_catalog(runs, name)
        finally:
            runs.close()
        print("%s: %d %s, %d problems" % (name, count, what, len(problems)))
        for problem in problems[:40]:
            print("  " + problem)
        failures += len(problems)
    return 1 if failures else 0
