"""The Python helpers that the test scripts of tests/ and bench/run share:
the host's operation list, the sweeps' oracle, the scenario format, catalog
generation, the Wine session, runs on a pseudo-terminal and the scripts'
command line and verdict. CTest puts tests/pyhelpers on PYTHONPATH; by hand,
set it the same way."""
import os

# The repository's root, where the examples, scenarios and host stand-in live.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
