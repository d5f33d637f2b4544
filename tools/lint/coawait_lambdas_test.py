#!/usr/bin/env python3
"""Cases the co_await lint must tell apart."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import lint_cases  # noqa: E402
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


def main():
    return lint_cases.run('coawait', coawait_lambdas.sites, FLAGGED, CLEAN)


if __name__ == '__main__':
    sys.exit(main())
