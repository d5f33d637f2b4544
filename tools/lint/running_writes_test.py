#!/usr/bin/env python3
"""Cases the running-write lint must tell apart."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import running_writes  # noqa: E402

FLAGGED = [
    'Task<> save() { co_await http::post(url, body, headers); }',
    'Task<> save() { co_await AuthenticatedHttpClient::post(url); co_await db.insert(row); }',
    'Task<> send(QByteArray m) { http::Request r; r.method = m; co_await http::send(r); }',
    'Task<> act() { http::Request r; r.write = true; co_await http::send(r); }',
    'Task<> save(Headers h = {}) { co_await http::post(url, body, h); }',
    'namespace a { class C { Task<> s() { co_await http::post(u, b); } }; }',
]
CLEAN = [
    'Task<> save() { const vx::RunningWrite running; co_await http::post(url, body); }',
    'Task<> post(const vx::RunningWrite &, QUrl u) { co_await http::post(u, {}); }',
    'Task<> ask() { http::Request r; r.method = "POST"; r.write = false; co_await http::send(r); }',
    'Task<> read() { http::Request r; r.url = u; co_await http::send(r); }',
    'Task<> read() { http::Request r; r.method = "GET"; co_await http::send(r); }',
    'Task<> save(Headers h = {}) { const RunningWrite w; co_await http::post(url, body, h); }',
    'Task<> f() { co_await get(); } // http::post(',
]


def flagged(code):
    with tempfile.NamedTemporaryFile('w', suffix='.cpp', delete=False) as f:
        f.write(code)
    try:
        return bool(running_writes.check_file(f.name, f.name))
    finally:
        os.unlink(f.name)


def main():
    wrong = [c for c in FLAGGED if not flagged(c)] + [c for c in CLEAN if flagged(c)]
    for c in wrong:
        print('running-write lint misjudges: ' + c.replace('\n', ' '), file=sys.stderr)
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
