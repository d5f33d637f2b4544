"""Runs a lint's own cases: each snippet goes into a C++ file of its own and
must be flagged, or left alone, as its list says."""
import os
import sys
import tempfile


def run(name, finds, flagged, clean):
    """`finds(path)` is true when the lint flags the file at `path`."""
    def found(code):
        with tempfile.NamedTemporaryFile('w', suffix='.cpp', delete=False) as f:
            f.write(code)
        try:
            return bool(finds(f.name))
        finally:
            os.unlink(f.name)

    wrong = [c for c in flagged if not found(c)] + [c for c in clean if found(c)]
    for c in wrong:
        print(name + ' lint misjudges: ' + c.replace('\n', ' '), file=sys.stderr)
    return 1 if wrong else 0
