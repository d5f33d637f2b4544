#!/usr/bin/env python3
"""Finds writes to the backend that hold no running-write token.

Every request that writes holds a token of its own while it is on its way
(vx::http::send), but the operation around it must hold one from its first
request to its last local write, or a close of the program between the
backend's answer and the local write leaves the two disagreeing. So every
function whose body sends a write (a POST, a request of another method than
GET, or one marked `write = true`) names `RunningWrite`: it declares a `vx::RunningWrite`, or takes one
by reference from the operation that called it. A request that only asks
something says so with `write = false` in the same function.

    running_writes.py DIR...     lists each site as FILE:LINE: FUNCTION; exit 1 if any
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from coawait_lambdas import blank_comments_and_strings  # noqa: E402

POSTS = re.compile(r'\b(?:http::post|AuthenticatedHttpClient::post)\s*\(')
# A Request sent as it is: a write when its method is not GET or it says so.
SENDS = re.compile(r'\b(?:http::send|sendExpectingSuccess)\s*\(')
WRITE_METHOD = re.compile(r'\bmethod\s*=\s*(?!"GET")[\w"]|\bwrite\s*=\s*true\b')
# Bodies that pass a write on to a helper whose parameter is the token.
HOLDS = re.compile(r'\bRunningWrite\b')
READ_ONLY = re.compile(r'\bwrite\s*=\s*false\b|\.write\s*=\s*false\b')
SKIP_FILES = {os.path.join('app', 'core', 'http.cpp'), os.path.join('app', 'session', 'http_client.cpp')}


def function_bodies(blank):
    """(header, start, end) of each outermost function body; namespace, class,
    struct, enum and extern blocks are looked into, not counted."""
    bodies = []
    stack = []  # for each open brace: 'scope' or ('fn', start, header)
    last_stmt_end = 0
    parens = 0  # outside bodies: a brace within parentheses is a default argument
    i, n = 0, len(blank)
    while i < n:
        c = blank[i]
        in_fn = any(isinstance(s, tuple) for s in stack)
        if not in_fn and c in '()':
            parens += 1 if c == '(' else -1
        elif not in_fn and parens > 0:
            pass
        elif c == '{':
            head = blank[last_stmt_end:i]
            if in_fn:
                stack.append('inner')
            elif re.search(r'\b(namespace|class|struct|union|enum)\b[^()]*$', head) \
                    or re.search(r'extern\s+"[^"]*"\s*$', head):
                stack.append('scope')
            elif re.search(r'\)\s*(const|override|final|noexcept|mutable|->[^{;]*|\s)*$', head) \
                    or re.search(r'\)\s*:\s*[^{;]*$', head, re.S):
                stack.append(('fn', i, head))
            else:
                stack.append('inner')
            last_stmt_end = i + 1
        elif c == '}':
            top = stack.pop() if stack else 'scope'
            if isinstance(top, tuple):
                bodies.append((top[2], top[1], i + 1))
            last_stmt_end = i + 1
        elif c == ';':
            if not any(isinstance(s, tuple) for s in stack):
                last_stmt_end = i + 1
        i += 1
    return bodies


def check_file(path, rel):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    blank = blank_comments_and_strings(text)
    found = []
    for header, start, end in function_bodies(blank):
        body = blank[start:end]
        original = text[start:end]
        writes = POSTS.search(body) or (SENDS.search(body) and WRITE_METHOD.search(original))
        if not writes:
            continue
        if HOLDS.search(body) or HOLDS.search(header):
            continue
        if READ_ONLY.search(body):
            continue
        line = text.count('\n', 0, start) + 1
        name = re.sub(r'\s+', ' ', header.strip().split('\n')[-1])[:100]
        found.append(f'{rel}:{line}: {name}')
    return found


def main(dirs):
    found = []
    for d in dirs:
        for root, _, files in os.walk(d):
            for name in sorted(files):
                if not name.endswith('.cpp'):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path)
                if rel in SKIP_FILES:
                    continue
                found += check_file(path, rel)
    for f in found:
        print(f)
    if found:
        print(f'{len(found)} write(s) without a running-write token: declare a vx::RunningWrite for the '
              'whole operation (first request to last local write), take one by reference, or mark a '
              'request that only asks something with write = false', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:] or ['app']))
