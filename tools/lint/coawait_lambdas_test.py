#!/usr/bin/env python3
"""Cases the co_await lint must tell apart."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import coawait_lambdas  # noqa: E402

FLAGGED = [
    'Task<> f() { co_await run(ctx, [x] { return x; }); }',
    'Task<> f() { co_await run(ctx, [this](int a) mutable { g(a); }, 2); }',
    'Task<> f() { const int n = co_await count([&](auto v) { return v; }); }',
    'Task<> f() { auto cb = [self](int i) { use(self, i); };\n co_await run(cb); }',
    'Task<> f() { if (co_await ready([x = 1] { return x; })) {} }',
]
CLEAN = [
    'Task<> f() { const std::function<void()> cb = [x] { g(x); };\n co_await run(cb); }',
    'Task<> f() { auto cb = [x] { g(x); };\n const std::function<void()> cb2 = cb;\n co_await run(cb2); }',
    'Task<> f() { co_await run(ctx, [] { return 1; }); }',
    'Task<> f() { co_await run(values[i], table[index]); }',
    'Task<> f() { co_await run("[x](){}"); } // co_await g([y] {})',
    'Task<> f() { auto cb = [x] { g(x); };\n co_await later();\n cb(); }',
    'Task<> f() { auto step = [x] { g(x); };\n }\nTask<> h(std::function<void()> step) { co_await run(step); }',
]


def flagged(code):
    with tempfile.NamedTemporaryFile('w', suffix='.cpp', delete=False) as f:
        f.write(code)
    try:
        return bool(coawait_lambdas.sites(f.name))
    finally:
        os.unlink(f.name)


def main():
    wrong = [c for c in FLAGGED if not flagged(c)] + [c for c in CLEAN if flagged(c)]
    for c in wrong:
        print('coawait lint misjudges: ' + c.replace('\n', ' '), file=sys.stderr)
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
