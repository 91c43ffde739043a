"""What the check scripts of tests/ do alike: take their command line, and
end with each failure on a line of its own and then the verdict."""
import os
import sys


def arguments(doc, least, most=None, folder=False):
    """The command line's arguments, the first as an absolute path, when
    there are `least` to `most` (default: `least`) of them and, with
    `folder`, the first names a folder; else the usage (`doc`) and exit 2."""
    args = sys.argv[1:]
    if not least <= len(args) <= (most or least) or folder and not os.path.isdir(args[0]):
        print(doc.strip(), file=sys.stderr)
        sys.exit(2)
    return [os.path.abspath(args[0])] + args[1:]


def report(failures, subject):
    """Gives the exit status."""
    for failure in failures:
        print(f"FAIL {failure.rstrip()}")
    print(f"{subject}: " + ("right" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0
