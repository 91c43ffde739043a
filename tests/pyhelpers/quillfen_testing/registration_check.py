"""/regserver and /unregserver leave the classes root as they found it,
whatever sequence of them runs and wherever one fails (docs/testing.md,
"Windows tests under Wine"): users rehearse where the real host is
installed, under the same class, ProgID and interface identifiers.
"""
import functools
import os
import pathlib
import re
import shutil
import subprocess

from quillfen_testing import ROOT
from quillfen_testing.wine_session import WineError, windows_path

PROG_ID = "Lumora.Application"
# The real host's own type library: any identifier but the stand-in's.
REAL_LIBID = "{9B0E57A4-3C1D-4E8B-A2F6-5D7C0B1E4F93}"
REAL_SERVER = r'"C:\Program Files\Lumora\Lumora.exe" /automation'

SEQUENCES = [
    ["/regserver", "/unregserver"],
    ["/regserver", "/regserver", "/unregserver"],
    ["/regserver", "/unregserver", "/unregserver"],
    ["/unregserver"],
]


_IDL = pathlib.Path(ROOT, "hostsim", "server", "lumora_host.idl").read_text(encoding="utf-8")
# (name, IID) of the seven host interfaces, as the IDL declares them.
INTERFACES = [(name, "{" + iid.upper() + "}") for iid, name in
              re.findall(r"uuid\(([0-9A-Fa-f-]{36})\)[^\]]*\]\s*interface\s+(\w+)", _IDL)]


def _declared(kind):
    found = re.search(r"uuid\(([0-9A-Fa-f-]{36})\)[^\]]*\]\s*" + kind + r"\s", _IDL)
    return "{" + found.group(1).upper() + "}"


# The host's class, which the stand-in shares.
CLSID = _declared("coclass")


def touched_keys():
    """Every key that the stand-in's registration may write or delete."""
    return ([f"CLSID\\{CLSID}", PROG_ID, f"TypeLib\\{_declared('library')}", f"TypeLib\\{REAL_LIBID}"] +
            [f"Interface\\{iid}" for _, iid in INTERFACES])


def real_host_registration():
    """What an installed real host registers, in the .reg format: its class
    with a server under C:\\Program Files, its ProgID, and its interfaces'
    marshaling through a type library of its own; values of other types too,
    so the comparison sees them."""
    def key(path, *values):
        lines = [f"[HKEY_CLASSES_ROOT\\{path}]"]
        for name, data in values:
            quoted = data if data.startswith(("dword:", "hex:")) else '"' + data.replace("\\", "\\\\").replace('"', '\\"') + '"'
            lines.append(("@" if name is None else f'"{name}"') + "=" + quoted)
        return "\n".join(lines) + "\n"

    parts = [key(f"CLSID\\{CLSID}", (None, "Lumora Application"), ("AppID", CLSID)),
             key(f"CLSID\\{CLSID}\\LocalServer32", (None, REAL_SERVER)),
             key(f"CLSID\\{CLSID}\\ProgID", (None, PROG_ID + ".3")),
             key(f"CLSID\\{CLSID}\\TypeLib", (None, REAL_LIBID)),
             key(f"CLSID\\{CLSID}\\Version", (None, "3.1"), ("Flags", "dword:00000005")),
             key(PROG_ID, (None, "Lumora Application")),
             key(f"{PROG_ID}\\CLSID", (None, CLSID)),
             key(f"{PROG_ID}\\CurVer", (None, PROG_ID + ".3"), ("Stamp", "hex:01,02,fe"))]
    for name, iid in INTERFACES:
        parts += [key(f"Interface\\{iid}", (None, name)),
                  key(f"Interface\\{iid}\\ProxyStubClsid32", (None, "{00020424-0000-0000-C000-000000000046}")),
                  key(f"Interface\\{iid}\\TypeLib", (None, REAL_LIBID), ("Version", "3.1"))]
    return "REGEDIT4\n\n" + "\n".join(parts)


def real_host_removal():
    paths = [f"CLSID\\{CLSID}", PROG_ID] + [f"Interface\\{iid}" for _, iid in INTERFACES]
    return "REGEDIT4\n\n" + "\n".join(f"[-HKEY_CLASSES_ROOT\\{path}]\n" for path in paths)


class Registry:
    """The prefix's classes root, exported whole through Wine's reg."""

    def __init__(self, session, scratch):
        self.session = session
        self.scratch = scratch

    def _reg(self, *args):
        result = subprocess.run(["wine", "reg", *args], env=self.session.env, capture_output=True, timeout=120)
        if result.returncode != 0:
            raise WineError(f"reg {' '.join(args)} failed: {result.stderr.decode('utf-8', 'replace')}")

    def export(self):
        path = pathlib.Path(self.scratch, "classes-root.reg")
        path.unlink(missing_ok=True)
        self._reg("export", "HKEY_CLASSES_ROOT", windows_path(path), "/y")
        if not path.exists():
            raise WineError("reg export wrote nothing")
        return path.read_bytes()

    def dump(self):
        """The keys registration may touch, in one process: quick enough to
        take after every failed registry operation."""
        # Only reads, so a second try is harmless: on a loaded machine Wine
        # now and then ends a program it has just started with exit 1 and no
        # word.
        for _ in range(2):
            out, err, status = self.session.run(self.session.exe("registry-dump.exe"), touched_keys(),
                                                cwd=self.scratch, timeout=90, launcher=False)
            if status == 0:
                return out
        raise WineError(f"registry-dump.exe failed with exit {status}: {err.decode('utf-8', 'replace')}")

    def load(self, text, name):
        path = pathlib.Path(self.scratch, name)
        path.write_text(text, encoding="ascii", newline="\r\n")
        self._reg("import", windows_path(path))


def difference(before, after):
    """The first lines that differ between two exports or dumps."""
    encoding = "utf-16" if before.startswith(b"\xff\xfe") else "utf-8"
    old = before.decode(encoding, "replace").splitlines()
    new = after.decode(encoding, "replace").splitlines()
    gone = [line for line in old if line not in set(new)][:6]
    added = [line for line in new if line not in set(old)][:6]
    return f"lines gone: {gone}; lines added: {added}"


def host(session, scratch, option, fault=None):
    """lumora-host.exe's standard output and error, and its exit status. Run
    without the launcher, which would double the Wine processes of a sweep
    that starts hundreds: a POSIX parent sees only the low byte of the
    HRESULT (0x80070005 is 5), and lumora-host's message names it whole."""
    out, err, status = session.run(session.exe("lumora-host.exe"), [option],
                                   {"LUMORA_REGISTRY_FAULT": str(fault)} if fault else None, cwd=scratch,
                                   timeout=90, launcher=False)
    return out.decode("utf-8", "replace"), err.decode("utf-8", "replace"), status


def check_sequence(session, scratch, registry, before, where, sequence):
    """The sequence of options, each of which must succeed, and then the whole
    classes root as it was."""
    failures = []
    for option in sequence:
        _, err, value = host(session, scratch, option)
        if value != 0:
            failures.append(f"{where}: {option} in {' '.join(sequence)} failed with exit {value}: {err.strip()}")
    after = registry.export()
    if after != before:
        failures.append(f"{where}: {' '.join(sequence)} changed the registry: {difference(before, after)}")
    return failures


def check_failed_registration(session, scratch, registry, _, where, option):
    """`option` failed at each of its registry operations in turn: one line on
    standard error, a failure exit value and the registry as it was; after a
    failed /unregserver, a second one leaves the registry as it was."""
    before = registry.dump()
    registered = None
    failures = []
    fault = 1
    while True:
        if option == "/unregserver":
            host(session, scratch, "/regserver")
            registered = registered or registry.dump()
        _, err, value = host(session, scratch, option, fault)
        if value == 0:
            break
        lines = err.strip().splitlines()
        if len(lines) != 1 or "(0x80070005)" not in lines[0] or value != 0x05:
            failures.append(f"{where}: {option} failed at registry operation {fault}: exit {value} {err!r}")
        if option == "/unregserver":
            # Every read comes before the first delete.
            if "cannot read" in err and registry.dump() != registered:
                failures.append(f"{where}: /unregserver failed to read at registry operation {fault} after it "
                                f"had deleted")
            host(session, scratch, "/unregserver")
        after = registry.dump()
        if after != before:
            failures.append(f"{where}: {option} failed at registry operation {fault} and left the registry "
                            f"changed: {difference(before, after)}")
        fault += 1
    if fault == 1:
        failures.append(f"{where}: {option} never met its planted fault")
    if option == "/regserver":
        host(session, scratch, "/unregserver")
    return failures


def check_rehearsal(session, scratch, *_):
    """The README's rehearsal on the example: register, start the host with a
    copy of the catalog, run Quillfen, stop the host."""
    catalog = os.path.join(scratch, "rehearsal photos.json")
    shutil.copyfile(os.path.join(ROOT, "examples", "photos.json"), catalog)
    _, err, value = host(session, scratch, "/regserver")
    if value != 0:
        return [f"rehearsal: /regserver failed with exit {value}: {err.strip()}"]
    try:
        with session.hosting(windows_path(catalog), os.path.join(scratch, "rehearsal-host-stderr.txt")):
            out, err, value = session.run(session.exe("Quillfen.exe"), [windows_path(catalog)], cwd=scratch)
    finally:
        host(session, scratch, "/unregserver")
    saved = pathlib.Path(catalog).read_text(encoding="utf-8")
    if value != 0 or b"Media Set Name: B" not in out or "{Root}{A}{B}" not in saved:
        return [f"rehearsal: Quillfen.exe exited 0x{value:08X}: {err.decode('utf-8', 'replace').strip()}"]
    return []


def _checked(session, scratch, registry, before, check, compare_after, where):
    """check(session, scratch, registry, before); compare_after: the classes
    root must then be as it was before; a check that compares after each step
    of its own needs no further export."""
    failures = check(session, scratch, registry, before)
    after = registry.export() if compare_after else before
    if after != before:
        failures.append(f"{where}the check left the registry changed: {difference(before, after)}")
    return failures


def on_bare_registry(session, scratch, check, compare_after=True):
    """Runs the check with the stand-in unregistered, and registers it again
    afterwards for the checks that follow."""
    registry = Registry(session, scratch)
    try:
        host(session, scratch, "/unregserver")
        before = registry.export()
        if CLSID.encode("utf-16-le") in before:
            return ["/unregserver left the class registered"]
        return _checked(session, scratch, registry, before, check, compare_after, "")
    finally:
        session.register()


def with_real_host(session, scratch, check, compare_after=True):
    """Runs the check where a made-up real host is registered, and removes
    that registration afterwards, which must leave the classes root as it was
    without it."""
    def installed(session, scratch, registry, bare):
        registry.load(real_host_registration(), "real-host.reg")
        try:
            return _checked(session, scratch, registry, registry.export(), check, compare_after,
                            "with the real host, ")
        finally:
            # Even after a check that broke off: the checks that follow share the prefix.
            registry.load(real_host_removal(), "real-host-removal.reg")
    return on_bare_registry(session, scratch, installed)


def check_left_alone(session, scratch, *_):
    """Where the real host is registered, /regserver says what it leaves alone."""
    out, _, _ = host(session, scratch, "/regserver")
    failures = []
    if "left alone: class" not in out or out.count("left alone: interface") != len(INTERFACES):
        failures.append(f"with the real host, /regserver did not say what it left alone: {out!r}")
    host(session, scratch, "/unregserver")
    return failures


def _registration_checks():
    """name -> function(session, scratch) giving the failures, for every
    sequence and sweep, without and with the real host's registration. Where
    the real host is registered, /unregserver deletes only the type library;
    the sequences cover it, and a sweep of it would only repeat the reads
    swept without the real host."""
    checks = {}
    for where, label, around, swept in (
            ("without_real_host", "without the real host", on_bare_registry, ("/regserver", "/unregserver")),
            ("with_real_host", "with the real host", with_real_host, ("/regserver",))):
        for sequence in SEQUENCES:
            # check_sequence compares the whole root after the sequence itself.
            checks[f"{where}.sequence." + "_".join(option.strip("/") for option in sequence)] = functools.partial(
                around, check=functools.partial(check_sequence, where=label, sequence=sequence), compare_after=False)
        for option in swept:
            checks[f"{where}.faults.{option.strip('/')}"] = functools.partial(
                around, check=functools.partial(check_failed_registration, where=label, option=option))
    checks["without_real_host.rehearsal"] = functools.partial(on_bare_registry, check=check_rehearsal)
    checks["with_real_host.left_alone"] = functools.partial(with_real_host, check=check_left_alone)
    return checks


REGISTRATION_CHECKS = _registration_checks()
