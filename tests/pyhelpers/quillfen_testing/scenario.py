"""An end-to-end scenario folder (its files: docs/testing.md, "End-to-end
scenarios"), read once for the POSIX runner (tests/e2e/run_scenario.py) and
the Wine runner (wine_scenarios), and the checks of a run's trace and catalog
that both hold it to.

scenario.json keys:
  "args"          the arguments, with $CATALOG (the active catalog's path) and
                  $DIR (the run's folder; $LOWERCASE_DRIVE_DIR: with its drive
                  letter in lower case) replaced; default ["$CATALOG"]
  "exit"          the run's HRESULT as hex text, e.g. "0x80004005"; default "0x0"
  "catalog_name"  file name of the catalog copy; default "catalog.json"
  "catalog_from"  the catalog to copy, relative to the scenario folder, when
                  it is not the scenario's own catalog.json
  "active"        false: no catalog is active (LUMORA_CATALOG empty)
  "runs"          how many times to run; every run must meet the expected exit
                  value and standard error, and the last one the expected output
  "no_put"        true: the last run's trace has no keyword put
  "host_untouched" true: no host operation is called at all
  "between_runs"  renames done in the catalog file between two runs, as a user
                  would in the host: [{"set": "<set id>", "name": "<new name>"}]
  "platforms"     the builds the scenario applies to ("posix", "windows");
                  default both

Keys only the Windows runs read (tests/wine/scenarios, and end-to-end scenarios
that must show that no host was needed):
  "host"        "hand", "com" or "none" (no host running); the default follows
                "active"
  "registered"  false: the host is unregistered for the run
  "files"       more files copied from the scenario folder into the run's
                folder; each must be left byte for byte unchanged
  "timeout"     seconds Quillfen.exe may take before the run counts as a hang
                (default 120)
  "host_dies"   true: a fault with "exit" ends the hand-started host during
                the run. The host must be gone at once, its trace must end
                at that very call (the nth of its operation) without the
                host's last line, and instead of catalog.after.json the
                catalog must still be JSON in which everything but the
                keyword lists is as it was and every list is the original
                or extends it
"""
import json
import os
import pathlib
import re
import shutil

# The line the host writes as it ends; a sound run leaves the count at 0.
LAST_TRACE_LINE = "references held by clients:"
ALL_RELEASED = LAST_TRACE_LINE + " 0"


def trace_lines(path, offset=0):
    """The lines of a host trace from `offset` on; none when there is no trace."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as handle:
        handle.seek(offset)
        return handle.read().decode("utf-8", "replace").splitlines()


_DIR_PATH = re.compile(r"\$(LOWERCASE_DRIVE_DIR|DIR)((?:/[^\s/]*)*)")


def fill_in(text, directory, catalog, separator="/"):
    """The placeholders replaced by the run's paths, with `separator` between
    the parts of a path written below $DIR."""
    def below(match):
        base = directory[0].lower() + directory[1:] if match[1] == "LOWERCASE_DRIVE_DIR" else directory
        return base + match[2].replace("/", separator)

    return _DIR_PATH.sub(below, text.replace("$CATALOG", catalog))


def posix_exit(hresult):
    """What a POSIX shell sees of a run's HRESULT: the low byte, or 1 for a
    failure whose low byte is 0."""
    value = hresult & 0xFFFFFFFF
    if value & 0x80000000 == 0:
        return 0
    return (value & 0xFF) or 1


def rename_sets(catalog, renames):
    """Renames sets in a catalog file, as a user would in the host between runs."""
    if not renames:
        return
    content = json.loads(pathlib.Path(catalog).read_text(encoding="utf-8"))
    for rename in renames:
        for entry in content["sets"]:
            if str(entry.get("id", entry["index"])) == rename["set"]:
                entry["name"] = rename["name"]
    pathlib.Path(catalog).write_text(json.dumps(content, indent=2, ensure_ascii=False), encoding="utf-8")


class Scenario:
    """scenario.json with every key's default filled in, and the folder's
    expected files."""

    def __init__(self, folder):
        self.folder = os.path.abspath(folder)
        self.name = os.path.basename(self.folder)
        keys = json.loads(pathlib.Path(self.folder, "scenario.json").read_text(encoding="utf-8"))
        self.args = keys.get("args", ["$CATALOG"])
        self.exit = int(keys.get("exit", "0x0"), 16) & 0xFFFFFFFF
        self.catalog_name = keys.get("catalog_name", "catalog.json")
        self.catalog_source = os.path.join(self.folder, keys.get("catalog_from", "catalog.json"))
        self.active = keys.get("active", True)
        self.runs = int(keys.get("runs", 1))
        self.no_put = keys.get("no_put", False)
        self.host_untouched = keys.get("host_untouched", False)
        self.between_runs = keys.get("between_runs", [])
        self.platforms = keys.get("platforms", ["posix", "windows"])
        self.host = keys.get("host", "hand" if self.active else "com")
        self.registered = keys.get("registered", True)
        self.files = keys.get("files", [])
        self.timeout = keys.get("timeout", 120)
        self.host_dies = keys.get("host_dies", False)

    def applies_to(self, platform):
        return platform in self.platforms

    def expected(self, name, adapt):
        """An expected file with its placeholders replaced by `adapt`; empty
        when the folder has none."""
        path = os.path.join(self.folder, name)
        return adapt(pathlib.Path(path).read_text(encoding="utf-8")) if os.path.exists(path) else ""

    def copy_catalog(self, work):
        """Copies the catalog into the run's folder; returns its path there
        and its bytes (None when the scenario has no catalog)."""
        catalog = os.path.join(work, self.catalog_name)
        if os.path.exists(self.catalog_source):
            shutil.copyfile(self.catalog_source, catalog)
        before = pathlib.Path(catalog).read_bytes() if os.path.exists(catalog) else None
        return catalog, before

    def trace_problems(self, lines, adapt=lambda text: text):
        """What is wrong with the last run's trace lines: a reference still
        held, a host call where none may be, a keyword put where none may be,
        or lines that differ from trace.txt (its placeholders replaced by
        `adapt`)."""
        problems = []
        if lines and not self.host_dies and lines[-1] != ALL_RELEASED:
            problems.append(f"trace does not end with all references released: {lines[-1]!r}")
        calls = [line for line in lines if not line.startswith(LAST_TRACE_LINE)]
        if self.host_untouched and calls:
            problems.append(f"the host was called: {calls[0]!r}")
        if self.no_put and any(line.endswith("(put)") for line in lines):
            problems.append("the last run wrote a keyword list")
        want = self.expected("trace.txt", adapt)
        if os.path.exists(os.path.join(self.folder, "trace.txt")) and lines != want.splitlines():
            problems.append("trace differs\n--- expected\n" + want + "--- got\n" + "\n".join(lines))
        return problems

    def catalog_problems(self, catalog, before, when=""):
        """The catalog file against catalog.after.json, compared as JSON, or
        against its bytes before the run when the folder has none."""
        if before is None:
            return []
        after = pathlib.Path(catalog).read_bytes()
        after_path = os.path.join(self.folder, "catalog.after.json")
        if not os.path.exists(after_path):
            return [] if after == before else [f"the catalog changed{when} although no change was expected"]
        want = json.loads(pathlib.Path(after_path).read_text(encoding="utf-8"))
        got = json.loads(after.decode("utf-8"))
        if got == want:
            return []
        return [f"catalog afterwards differs{when}\n--- expected\n" + json.dumps(want, indent=2, ensure_ascii=False) +
                "\n--- got\n" + json.dumps(got, indent=2, ensure_ascii=False)]
