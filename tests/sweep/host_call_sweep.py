#!/usr/bin/env python3
"""The host-call fault sweep of the POSIX build: every host-call position of
each catalog fails in turn (quillfen_testing.host_call_faults).

  host_call_sweep.py QUILLFEN CATALOG...

Prints one line per catalog, and every broken property with its catalog,
position and call; exits non-zero if any.
"""
import sys

from quillfen_testing.host_call_faults import sweep_catalog
from quillfen_testing.sweep_runs import sweep_main

if __name__ == "__main__":
    sys.exit(sweep_main(__doc__, sweep_catalog, "quillfen-sweep-", "faulted runs"))
