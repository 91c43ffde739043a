"""How a check script ends: each failure on a line of its own, then one line
with the verdict; gives the exit status."""


def report(failures, subject):
    for failure in failures:
        print(f"FAIL {failure.rstrip()}")
    print(f"{subject}: " + ("right" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0
