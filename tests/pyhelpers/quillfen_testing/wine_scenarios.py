"""Runs an end-to-end scenario (the folder format of quillfen_testing.scenario)
with Quillfen.exe under Wine, against lumora-host.exe in its own process.

What differs from the POSIX run, and only that:
  - paths: $DIR and $CATALOG are Windows paths (Z:\\...), and "/" below $DIR
    becomes "\\";
  - line ends: the expected output is compared with CR LF;
  - the exit value: the full 32-bit HRESULT, read with the launcher;
  - the host: a catalog that is active means a host started by hand with that
    catalog, which the runner stops (/stop) after the last run; no active
    catalog means the host that COM starts with -Embedding, which must end on
    its own after the last release. A catalog edited between runs is edited
    while the host is stopped, as a user would restart it;
  - the trace of the last run is what the host appended during that run, plus
    the line it writes when it ends;
  - expected standard error lines that start with "lumora-host: " come from the
    host's process, so they are compared with the hand-started host's standard
    error.

The keys only the Windows runs read are described with the others in
quillfen_testing/scenario.py.
"""
import json
import os
import pathlib
import re
import shutil
import tempfile
import time

from quillfen_testing.scenario import LAST_TRACE_LINE, Scenario, fill_in, rename_sets, trace_lines
from quillfen_testing.sweep_oracle import lists_grown_problem
from quillfen_testing.wine_session import WineError, WineTimeout, windows_path

HOST_LINE = "lumora-host: "


def _crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


class ScenarioRun:
    def __init__(self, session, scenario_dir, scratch_dir):
        self.session = session
        self.scenario = Scenario(scenario_dir)
        self.work = tempfile.mkdtemp(prefix=os.path.basename(scenario_dir) + "-", dir=scratch_dir)
        self.failures = []
        self.stalled_at_activation = False

    def adapt(self, text):
        return fill_in(text, windows_path(self.work), self.windows_catalog, "\\")

    def run(self):
        scenario = self.scenario
        self.catalog, before = scenario.copy_catalog(self.work)
        self.windows_catalog = windows_path(self.catalog)
        extra_files = {}
        for name in scenario.files:
            shutil.copyfile(os.path.join(scenario.folder, name), os.path.join(self.work, name))
            extra_files[name] = pathlib.Path(self.work, name).read_bytes()

        args = [self.adapt(argument) for argument in scenario.args]
        trace = os.path.join(self.work, "trace.txt")
        env = {"LUMORA_TRACE": windows_path(trace)}
        want_out = _crlf(scenario.expected("stdout.txt", self.adapt))
        want_err_lines = scenario.expected("stderr.txt", self.adapt).splitlines()
        want_err = _crlf("".join(line + "\n" for line in want_err_lines if not line.startswith(HOST_LINE)))
        want_host_err = [line for line in want_err_lines if line.startswith(HOST_LINE)]
        mode, registered = scenario.host, scenario.registered
        host_err_path = os.path.join(self.work, "host-stderr.txt")
        quillfen = self.session.exe("Quillfen.exe")

        host = None
        host_errors = ""
        offset = 0
        try:
            if not registered:
                self.session.run_host_command("/unregserver")
            if mode == "hand":
                host = self.session.start_host(self.windows_catalog, host_err_path, env)
            runs = scenario.runs
            for run in range(1, runs + 1):
                if run > 1 and scenario.between_runs:
                    if host:
                        host_errors += self._stop(host)
                        host = None
                    rename_sets(self.catalog, scenario.between_runs)
                    if mode == "hand":
                        host = self.session.start_host(self.windows_catalog, host_err_path + f".{run}", env)
                offset = os.path.getsize(trace) if os.path.exists(trace) else 0
                out, err, value = self.session.run(quillfen, args, env, cwd=self.work,
                                                   timeout=scenario.timeout)
                out, err = out.decode("utf-8", "replace"), err.decode("utf-8", "replace")
                if run == runs and out != want_out:
                    self.fail(f"run {run}: standard output differs\n--- expected\n{want_out}--- got\n{out}")
                if err != want_err:
                    self.fail(f"run {run}: standard error differs\n--- expected\n{want_err}--- got\n{err}")
                if value != scenario.exit:
                    self.fail(f"run {run}: exit value 0x{value:08X}, expected 0x{scenario.exit:08X}")
            # The host saves as soon as its clients have let go, so a finished
            # run can be checked while the host keeps running.
            if host and not scenario.host_dies:
                self.failures += scenario.catalog_problems(self.catalog, before, " while the host still runs")
        except WineError as error:
            self.fail(str(error))
            self.stalled_at_activation = isinstance(error, WineTimeout) and all(
                line.startswith(LAST_TRACE_LINE) for line in trace_lines(trace))
        finally:
            if host:
                try:
                    # A host that a fault was to end, even in a run that failed
                    # before, is cleared away if it is gone, else stopped.
                    host_errors += self._wait_for_end(host) if scenario.host_dies else self._stop(host)
                except WineError as error:
                    self.fail(str(error))
            if not registered:
                self.session.register()

        if mode == "com" and not scenario.host_untouched and not wait_for_trace_end(trace):
            self.fail("the host that COM started did not end after its clients released it")
        self.check_trace(trace, offset)
        if mode == "hand":
            got = host_errors.replace("\r\n", "\n").splitlines()
            if got != want_host_err:
                self.fail("the host's standard error differs\n--- expected\n" + "\n".join(want_host_err) +
                          "\n--- got\n" + "\n".join(got))
        if scenario.host_dies:
            self.check_lists_kept(before)
        else:
            self.failures += scenario.catalog_problems(self.catalog, before)
        for name, content in extra_files.items():
            if pathlib.Path(self.work, name).read_bytes() != content:
                self.fail(f"{name} changed although it is not the active catalog")
        return self.failures

    def _stop(self, host):
        self.session.stop_host(host)
        return host.stderr()

    def _wait_for_end(self, host):
        """A host that a fault ended; one that is still there is stopped."""
        if not self.session.host_died(host, 10):
            self.fail("the host was still running after the call that should have ended it")
            self.session.stop_host(host)
        return host.stderr()

    def check_host_died_at_its_fault(self, lines):
        faults = json.loads(pathlib.Path(self.catalog).read_text(encoding="utf-8")).get("faults", [])
        fault = next(fault for fault in faults if fault.get("exit"))
        # "<label> <operation>" with "(<position>)" after an Item call.
        call = re.compile(re.escape(fault["call"]) + r"(\(\d+\))?")
        calls = [line for line in lines if call.fullmatch(line.partition(" ")[2])]
        if not lines or lines[-1] not in calls[-1:] or len(calls) != fault.get("nth", 1):
            self.fail(f"the trace does not end at call {fault.get('nth', 1)} of {fault['call']}, which ends "
                      f"the host: it ends with {lines[-1:]!r} after {len(calls)} such calls")

    def check_trace(self, trace, offset):
        if not os.path.exists(trace):
            if self.scenario.host != "none" and not self.scenario.host_untouched:
                self.fail("the host wrote no trace")
            return
        lines = trace_lines(trace, offset)
        if self.scenario.host_dies:
            self.check_host_died_at_its_fault(lines)
        self.failures += self.scenario.trace_problems(lines, self.adapt)

    def check_lists_kept(self, before):
        """What a host that died may leave: the catalog as last saved, so at
        most some lists extended, never one lost, shortened or garbled."""
        after = pathlib.Path(self.catalog).read_bytes()
        try:
            got = json.loads(after.decode("utf-8"))
        except ValueError as error:
            self.fail(f"the catalog is no longer valid JSON: {error}")
            return
        was = json.loads(before.decode("utf-8"))
        problem = lists_grown_problem(was.get("items", []), got.get("items", []))
        if problem:
            self.fail(problem)
        for document in (was, got):
            for item in document.get("items", []):
                item.pop("keywords", None)
        if got != was:
            self.fail("the catalog changed beyond its keyword lists:\n" + json.dumps(got, indent=2))

    def fail(self, message):
        self.failures.append(message)

    def clean(self):
        shutil.rmtree(self.work, ignore_errors=True)


def wait_for_trace_end(trace, timeout=20):
    """A host that COM started writes the trace's last line as it ends."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = trace_lines(trace)
        if lines and lines[-1].startswith(LAST_TRACE_LINE):
            return True
        time.sleep(0.1)
    return False


def run_scenario(session, scenario_dir, scratch_dir):
    """Returns None when the scenario is not one for Windows, else its failures.

    On a loaded machine Wine has been seen, once in some hundreds of runs, to
    leave Quillfen.exe waiting before its first call ever reached the host
    (the host traced nothing). Such a run is tried once more, and says so; a
    second stall, or a stall after the first call, fails the scenario. The
    soak check (tests/wine/soak-wine) retries nothing."""
    if not Scenario(scenario_dir).applies_to("windows"):
        return None
    run = ScenarioRun(session, scenario_dir, scratch_dir)
    failures = run.run()
    if failures and run.stalled_at_activation:
        print(f"RETRY {os.path.basename(scenario_dir)}: Quillfen.exe stalled before its first host call", flush=True)
        run = ScenarioRun(session, scenario_dir, scratch_dir)
        failures = run.run()
    # A failed scenario's folder stays for a look; the next test run clears it.
    if not failures:
        run.clean()
    return failures
