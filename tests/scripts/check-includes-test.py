#!/usr/bin/env python3
"""scripts/check-includes on trees and tables made here: the shipped table has no cycle; a table
with a cycle is refused before any file is read, naming the cycle; a file's exception that closes
a cycle is refused too; an include the table does not allow is refused; an allowed one passes."""
import importlib.machinery
import importlib.util
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "check-includes"
failures = []


def load(text):
    """The script as a module, from `text` (the script's source, perhaps edited)."""
    with tempfile.NamedTemporaryFile("w", suffix="-check-includes", delete=False) as f:
        f.write(text)
    loader = importlib.machinery.SourceFileLoader("check_includes", f.name)
    module_spec = importlib.util.spec_from_loader("check_includes", loader)
    module = importlib.util.module_from_spec(module_spec)
    loader.exec_module(module)
    return module


def expect(what, ok):
    if not ok:
        failures.append(what)


def run(script_text, files):
    """Runs the script (as `script_text`) on a tree of `files` {path: text}: (status, stderr)."""
    with tempfile.TemporaryDirectory() as d:
        root = pathlib.Path(d)
        (root / "scripts").mkdir()
        script = root / "scripts" / "check-includes"
        script.write_text(script_text)
        for rel, text in files.items():
            p = root / rel
            p.parent.mkdir(parents=True, exist_ok=True)
            p.write_text(text)
        r = subprocess.run([sys.executable, str(script), str(root)], capture_output=True, text=True)
        return r.returncode, r.stderr


source = SCRIPT.read_text()
shipped = load(source)
expect("the shipped table has no cycle: " + "; ".join(shipped.cycles(shipped.RULES)),
       shipped.cycles(shipped.RULES) == [])

# Cycles in a table, found by the check on the table alone.
cases = [
    ({"a": ["b"], "b": ["a"]}, ["a/ -> b/ -> a/"]),
    ({"a": ["b"], "b": ["c"], "c": ["a"], "d": ["a"]}, ["a/ -> b/ -> c/ -> a/"]),
    ({"a": ["b", "c"], "b": ["c"], "c": []}, []),
    ({"a": ["a"]}, []),  # its own headers are always allowed
    ({"a": ["ghost"]}, ["a/ may include ghost/, which has no rule"]),
]
for table, want in cases:
    got = shipped.cycles(table)
    expect(f"cycles({table}) = {got}, want {want}", got == want)

game = {"src/car/Car.h": "#pragma once\n", "src/run/Run.cpp": '#include "car/Car.h"\n',
        # the headers the tools may include must be there
        "src/track/RoadGrid.h": "#pragma once\n", "src/track/RoadProposer.h": "#pragma once\n"}

# The shipped rules on a tree that keeps them.
status, err = run(source, game)
expect(f"an allowed include passes: {status} {err}", status == 0 and err == "")

# An include the table does not allow: car/ including run/.
status, err = run(source, dict(game, **{"src/car/Car.cpp": '#include "run/Run.h"\n', "src/run/Run.h": ""}))
expect(f"a car/ -> run/ include is refused: {status} {err}",
       status == 1 and "src/car/Car.cpp:1: car/ may not include run/" in err)

# A table edited to let the car include the run: refused as a cycle, whatever the files say.
cyclic = source.replace('"car": BASE + ["track", "music", "economy"]', '"car": BASE + ["track", "music", "economy", "run"]')
expect("the edit applies", cyclic != source)
status, err = run(cyclic, game)
expect(f"a cyclic table is refused: {status} {err}",
       status == 1 and "the folder rules have a cycle: car/ -> run/ -> car/" in err)

# A file's exception that closes a cycle is refused the same way.
excepted = source.replace("EXCEPTIONS = {\n}", 'EXCEPTIONS = {\n    ("src/track/Road.cpp", "car"): "test",\n}')
expect("the exception edit applies", excepted != source)
status, err = run(excepted, game)
expect(f"a cyclic exception is refused: {status} {err}", status == 1 and "the folder rules have a cycle: track/ -> car/ -> track/" in err)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
