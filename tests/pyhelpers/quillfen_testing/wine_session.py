"""One Wine session for the Windows build: its own WINEPREFIX, the host
stand-in registered in it, hand-started hosts, and Windows programs run with
their full 32-bit exit value.

Wine runs one program at a time here; the prefix's wineserver is kept
running for the whole session and is stopped at the end, and only that one.
"""
import contextlib
import os
import pathlib
import pty
import shutil
import subprocess
import sys
import tempfile
import time

READY_PREFIX = "lumora-host: ready"
# Names the prefix that CTest's fixture made and registered for the Windows
# checks; a script run in it neither makes nor stops a prefix of its own.
SHARED_PREFIX = "QUILLFEN_WINE_PREFIX"


class WineError(Exception):
    pass


class WineNotStarted(WineError):
    """Wine ended at once without running the program it was given."""


class WineTimeout(WineError):
    """A program that did not end within its time: under Wine, a hang."""


def windows_path(path):
    """The Windows name of a POSIX path: Wine maps the whole file system to Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Host:
    """A hand-started lumora-host.exe with one catalog active."""

    def __init__(self, process, stderr_path):
        self.process = process
        self.stderr_path = stderr_path

    def stderr(self):
        return pathlib.Path(self.stderr_path).read_bytes().decode("utf-8", errors="replace")


class WineSession:
    def __init__(self, build_dir, prefix):
        """prefix: the session's own, used only when the environment names no
        shared prefix."""
        self.bin = os.path.join(os.path.abspath(build_dir), "bin")
        self.shared = bool(os.environ.get(SHARED_PREFIX))
        self.prefix = os.path.abspath(os.environ.get(SHARED_PREFIX) or prefix)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        # Creating a prefix must never offer to install Mono or Gecko.
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        # Wine reads arguments and environment in the POSIX locale's
                        # character set; UTF-8 keeps accented paths intact.
                        LC_ALL="C.UTF-8")
        for name in ("DISPLAY", "LUMORA_CATALOG", "LUMORA_TRACE"):
            self.env.pop(name, None)
        for tool in ("wine", "wineserver"):
            if not shutil.which(tool):
                raise WineError(f"{tool} is not installed")

    def exe(self, name):
        path = os.path.join(self.bin, name)
        if not os.path.exists(path):
            raise WineError(f"{path} is missing: build the Windows build first")
        return path

    # The prefix -----------------------------------------------------------

    def create(self, fresh=True):
        """Creates the prefix (several seconds) and starts its wineserver,
        which then stays up until stop() so later programs start quickly.
        A failed creation is tried once more from nothing, as a server of the
        old prefix that was still ending can make the first one fail."""
        for attempt in (1, 2):
            if (fresh or attempt > 1) and os.path.exists(self.prefix):
                self.stop()
                remove_tree(self.prefix)
            os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
            try:
                # A file, not a pipe: the servers wineboot starts keep its
                # standard error open after it has returned.
                with tempfile.TemporaryFile() as errors:
                    boot = subprocess.run(["wine", "wineboot", "--init"], env=self.env,
                                          stdout=subprocess.DEVNULL, stderr=errors, timeout=300)
                    errors.seek(0)
                    said = errors.read().decode(errors="replace").strip().splitlines()[-5:]
                # wineboot returns while the new prefix is still being set up, with
                # services of its own; a COM class registered meanwhile can get
                # lost. Waiting until that server has ended on its own avoids it.
                subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=300)
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
                raise WineError(f"cannot create the Wine prefix {self.prefix}: {error}") from error
            if boot.returncode == 0:
                break
            print(f"wineboot --init in {self.prefix} exited with {boot.returncode} (try {attempt} of 2):",
                  *said, sep="\n  ", file=sys.stderr, flush=True)
        else:
            raise WineError(f"cannot create the Wine prefix {self.prefix}: wineboot --init failed twice")
        self._persist()

    def stop(self):
        """Ends every process of this prefix and its wineserver, no other, and
        waits until that server is gone (-k succeeds while there is one)."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            killed = subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, timeout=60)
            if killed.returncode != 0:
                return
            time.sleep(0.2)

    def begin(self):
        """A fresh prefix with the host registered, unless the session runs in
        the shared one, which is ready as it is."""
        if not self.shared:
            self.create()
            self.register()

    def end(self):
        """Stops the session's own prefix; the shared one stays for the
        checks that follow."""
        if not self.shared:
            self.stop()

    def restart(self):
        """After a host that would not stop: a clean slate for what follows."""
        self.stop()
        self._persist()

    def _persist(self):
        subprocess.run(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def host_died(self, host, seconds):
        """Whether a host that a fault was to end has ended within `seconds`.
        Wine's rpcss keeps the class object of a host that died, and
        CoCreateInstance then fails with 0x80040154 even for a new host, until
        the prefix's processes start afresh: so they do."""
        try:
            host.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return False
        self.restart()
        return True

    # Programs -------------------------------------------------------------

    def run(self, exe, args, extra_env=None, cwd=None, timeout=120, progress=None, console=False, title_log=None,
            launcher=True):
        """Runs a Windows program with the launcher, which records its full
        32-bit exit value. Returns (stdout bytes, stderr bytes, exit value).
        launcher=False: without it, and with no second try; the exit value is
        then the low byte that a POSIX parent sees.

        progress: (path, seconds) of a file that grows while the program
        makes progress, such as the host's trace; a program that has not made
        it grow for that long is taken as hung, as one past its timeout is.

        console: the program runs in a console of its own (its standard input
        is a new pseudo-terminal), where the launcher sends every console
        control event a host's "stop" fault asks for; title_log: a file that
        receives every title the console shows (see exit_code_launcher.cpp).

        The output goes through files, not pipes: a Wine service that the
        program starts would inherit a pipe and hold it open long after the
        program has ended."""
        folder = cwd or self.prefix
        exit_file, out_file, err_file = (os.path.join(folder, f"{name}-{os.getpid()}.txt")
                                         for name in ("exit-value", "stdout", "stderr"))
        if os.path.exists(exit_file):
            os.remove(exit_file)
        options = (["--stop-on-request"] if console else []) + \
            (["--title-log", windows_path(title_log)] if title_log else [])
        command = self._launcher(exit_file, exe, args, options) if launcher else ["wine", exe, *args]
        for _ in range(2):
            terminal, stdin = pty.openpty() if console else (None, subprocess.DEVNULL)
            try:
                with open(out_file, "wb") as out, open(err_file, "wb") as err:
                    process = subprocess.Popen(command, env=dict(self.env, **(extra_env or {})), cwd=cwd,
                                               stdin=stdin, stdout=out, stderr=err)
                    status = _wait(process, timeout, progress)
            except subprocess.TimeoutExpired as error:
                _take(out_file), _take(err_file)
                raise WineTimeout(f"{os.path.basename(exe)} did not finish {error.output}") from error
            finally:
                if console:
                    os.close(terminal)
                    os.close(stdin)
            stdout, stderr = _take(out_file), _take(err_file)
            # Wine failed to start the launcher itself, which then said and
            # ran nothing: that start is tried once more.
            if not launcher or os.path.exists(exit_file) or status == 0 or stdout or stderr:
                break
        if not launcher:
            return stdout, stderr, status
        try:
            value = int(_take(exit_file).decode("ascii").strip(), 16)
        except (OSError, ValueError) as error:
            raise WineError(f"no exit value for {os.path.basename(exe)} (wine ended with {status}): "
                            f"{(stdout + stderr).decode('utf-8', 'replace').strip()}") from error
        return stdout, stderr, value

    def _launcher(self, exit_file, exe, args, options=()):
        return ["wine", self.exe("exit-code-launcher.exe"), *options, windows_path(exit_file), windows_path(exe), *args]

    def run_host_command(self, option):
        """lumora-host.exe /regserver, /unregserver or /stop, which must succeed."""
        _, err, value = self.run(self.exe("lumora-host.exe"), [option], timeout=90)
        if value != 0:
            raise WineError(f"lumora-host.exe {option} failed with 0x{value:08X}: "
                            f"{err.decode('utf-8', 'replace').strip()}")

    def register(self):
        self.run_host_command("/regserver")

    def start_host(self, catalog_windows_path, stderr_path, extra_env=None, timeout=60):
        """Starts lumora-host.exe with a catalog and waits for its ready line.
        Now and then Wine fails to start the launcher at all, which then ends
        at once having said and recorded nothing: that start is tried once more."""
        try:
            return self._start_host(catalog_windows_path, stderr_path, extra_env, timeout)
        except WineNotStarted:
            return self._start_host(catalog_windows_path, stderr_path, extra_env, timeout)

    def _start_host(self, catalog_windows_path, stderr_path, extra_env, timeout):
        stdout_path = stderr_path + ".stdout"
        exit_path = stderr_path + ".exit"
        # Through the launcher, so a host that gives up tells its whole HRESULT.
        with open(stdout_path, "wb") as out, open(stderr_path, "wb") as err:
            process = subprocess.Popen(self._launcher(exit_path, self.exe("lumora-host.exe"), [catalog_windows_path]),
                                       env=dict(self.env, **(extra_env or {})), stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=err)
        host = Host(process, stderr_path)
        deadline = time.monotonic() + timeout
        while True:
            if READY_PREFIX.encode() in pathlib.Path(stdout_path).read_bytes():
                return host
            if process.poll() is not None:
                try:
                    value = _take(exit_path).decode("ascii").strip()
                except OSError:
                    if not host.stderr() and not os.path.getsize(stdout_path):
                        raise WineNotStarted(f"wine ended with {process.returncode} and ran nothing")
                    value = f"launcher status {process.returncode}"
                raise WineError(f"lumora-host.exe ended ({value}) before it was ready: {host.stderr().strip()}")
            if time.monotonic() > deadline:
                process.kill()
                process.wait(timeout=30)
                raise WineError("lumora-host.exe did not say it was ready")
            time.sleep(0.02)

    @contextlib.contextmanager
    def hosting(self, catalog_windows_path, stderr_path, extra_env=None):
        """A hand-started host for the body of a with-statement."""
        host = self.start_host(catalog_windows_path, stderr_path, extra_env)
        try:
            yield host
        finally:
            self.stop_host(host)

    def stop_host(self, host, timeout=60):
        """lumora-host.exe /stop, which returns once the host has saved and
        ended. Should the host not stop, every process of the prefix is ended,
        so the next test does not meet it."""
        try:
            try:
                self.run_host_command("/stop")
            except WineError:
                # Now and then Wine fails to start a program at all; a host
                # that is still there gets a second /stop.
                try:
                    host.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.run_host_command("/stop")
            host.process.wait(timeout=timeout)
        except (WineError, subprocess.TimeoutExpired) as error:
            self.restart()
            host.process.wait(timeout=timeout)
            raise WineError(f"lumora-host.exe did not stop: {error}") from error


def _wait(process, timeout, progress):
    """The process's exit status; kills it and raises TimeoutExpired when it
    runs past `timeout`, or stalls as `progress` (path, seconds) tells."""
    deadline = time.monotonic() + timeout
    watched, stall = progress or (None, None)
    size, changed = -1, time.monotonic()
    while True:
        try:
            return process.wait(timeout=0.2)
        except subprocess.TimeoutExpired:
            pass
        now = time.monotonic()
        if watched:
            grown = os.path.getsize(watched) if os.path.exists(watched) else -1
            if grown != size:
                size, changed = grown, now
        why = (f"within {timeout} s" if now > deadline else
               f"(no progress for {stall} s)" if watched and now - changed > stall else None)
        if why:
            process.kill()
            process.wait()
            raise subprocess.TimeoutExpired(process.args, timeout, output=why)


def remove_tree(path):
    """A wineserver that was just told to end may still be saving its
    registry files into the prefix for a moment."""
    for _ in range(40):
        try:
            shutil.rmtree(path)
            return
        except FileNotFoundError:
            return
        except OSError:
            time.sleep(0.25)
    raise WineError(f"cannot remove the old Wine prefix {path}")


def _take(path):
    """The file's contents, after which the file is gone."""
    try:
        return pathlib.Path(path).read_bytes()
    finally:
        if os.path.exists(path):
            os.remove(path)
