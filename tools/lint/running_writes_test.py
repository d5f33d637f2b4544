#!/usr/bin/env python3
"""Cases the running-write lint must tell apart."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import lint_cases  # noqa: E402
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


def main():
    return lint_cases.run('running-write', lambda path: running_writes.check_file(path, path), FLAGGED, CLEAN)


if __name__ == '__main__':
    sys.exit(main())
