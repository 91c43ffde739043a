"""The docs check against a page of planted names, each line a case: what
exists must pass and what does not must be named on its own line.

  check_docs_test.py SOURCE_DIR BUILD_DIR

The page lives in a scratch repository beside a copy of CMakePresets.json,
whose build/ is the real one, so the names are looked up in the builds this
test belongs to (BUILD_DIR names the preset)."""
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
PRESET = os.path.basename(BUILD)

# (line of the page, what the check must say about it; None: nothing)
CASES = [
    ("`ctest --preset {p} -L unit`", None),
    ("`ctest --preset {p} -R '^e2e\\.<name>$'`", None),
    ("the `{p}` preset, label `sweep`, `docs.links`, `e2e.<name>`", None),
    ("`build/{p}/bin/quillfen_unit_tests --gtest_filter='*/AppendKeywordTest.*'`", None),
    ("`tests/run-me now` and [a page](other.md#a-heading)", None),
    ("`ctest --preset {p} -L nosuchlabel`", "selects no test"),
    ("`ctest --preset {p} -R '^e2e\\.gone$'`", "selects no test"),
    ("`ctest --preset {p} -R AppendKeywordTest.Gone`", "selects no test"),
    ("`cmake --build --preset gone`", "is no buildPresets entry"),
    ("`cpack --preset {p}`", "is no packagePresets entry"),
    ("the `gone` preset", "is not in CMakePresets.json"),
    ("label `gone`", "is on no test"),
    ("labels `unit`, `e2e` and `vanished`", "label `vanished` is on no test"),
    ("`docs.gone`", "names no test"),
    ("`build/{p}/bin/quillfen_unit_tests --gtest_filter='AppendKeywordTest.*'`", "matches no test"),
    ("`tests/gone.py`", "does not exist"),
    ("`tests/not-run now`", "is not executable"),
    ("[a page](other.md#no-such-heading)", "has no heading"),
]
FENCED = [
    ("tests/run-me build/{p}    # tests/gone in a comment", None),
    ("tests/gone build/{p}", "does not exist"),
    ("QUILLFEN_X=1 cmake --workflow --preset gone", "is no workflowPresets entry"),
]


def plant(root):
    """The scratch repository and its page; gives {line number: expectation}."""
    shutil.copy(os.path.join(SOURCE, "CMakePresets.json"), root)
    os.symlink(os.path.dirname(BUILD), os.path.join(root, "build"))
    os.makedirs(os.path.join(root, "docs"))
    os.makedirs(os.path.join(root, "tests"))
    for name, mode in (("run-me", 0o755), ("not-run", 0o644)):
        path = os.path.join(root, "tests", name)
        pathlib.Path(path).write_text("#!/bin/sh\n", encoding="utf-8")
        os.chmod(path, mode | stat.S_IRUSR)
    pathlib.Path(root, "docs", "other.md").write_text("# A heading\n", encoding="utf-8")
    lines, expected = ["# Planted", ""], {}
    for text, expect in CASES + [("```", None)] + FENCED + [("```", None)]:
        lines.append(text.format(p=PRESET))
        expected[len(lines)] = (lines[-1], expect)
    pathlib.Path(root, "docs", "planted.md").write_text("\n".join(lines) + "\n", encoding="utf-8")
    return expected


def said(root):
    """{line number: [what the check said]} over both of its modes."""
    found = {}
    for mode in ([], ["--names"]):
        result = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "check-docs")] + mode + [root],
                                capture_output=True, text=True)
        for number, what in re.findall(r"^docs/planted\.md:(\d+): (.*)$", result.stdout, re.M):
            found.setdefault(int(number), []).append(what)
    return found


class PlantedPage(unittest.TestCase):
    def test_each_line_gets_what_it_names(self):
        with tempfile.TemporaryDirectory(prefix="check-docs-test-") as root:
            expected = plant(root)
            found = said(root)
        for number, (text, expect) in expected.items():
            with self.subTest(line=text):
                messages = found.get(number, [])
                if expect is None:
                    self.assertEqual(messages, [])
                else:
                    self.assertTrue(any(expect in m for m in messages), messages)
                    self.assertEqual(len(messages), 1, messages)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
