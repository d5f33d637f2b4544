#!/usr/bin/env python3
"""Refuses lambdas with captures built inside a co_await expression.

A capturing lambda (or a local capturing lambda handed as an argument, which
the call converts to a std::function temporary) inside the expression of a
co_await is a temporary that lives across the suspension; g++ 12 destroys
such temporaries twice, and the program once freed a captured order twice so.
The code keeps none of them, so no compiler meets the pattern again: build the
callable in a local of its final type before the await.

    coawait_lambdas.py DIR...     lists each site as FILE:LINE: TEXT; exit 1 if any
"""
import os
import re
import sys

EXTS = ('.cpp', '.h', '.hpp', '.cc')


def blank_comments_and_strings(text):
    """The text with comments, string and character literals blanked (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:end]))
            i = end
        elif c in '"\'':
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and re.match(r"[0-9a-fA-F]", text[i - 1]) and re.search(r"\b[0-9][0-9a-fA-FxX']*$", text[max(0, i - 40):i]):
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + re.sub(r'[^\n]', ' ', text[i + 1:j - 1]) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


OPEN = {'(': ')', '[': ']', '{': '}'}
CLOSE = {')', ']', '}'}


def awaited_span(code, start):
    """The end of the expression that a co_await at `start` stands in."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            if depth == 0:
                return i
            depth -= 1
        elif c == ';' and depth == 0:
            return i
        i += 1
    return i


LAMBDA = re.compile(r'([(,=?:{]|\breturn|\bco_await|^)\s*\[([^\[\]]*)\]\s*(\(|\{|mutable\b|->)', re.M)
NAMED_LAMBDA = re.compile(r'\b(?:const\s+)?auto\s*&{0,2}\s*(\w+)\s*=\s*\[([^\[\]]*)\]\s*(?:\(|\{|mutable\b)')


NOT_TYPES = {'return', 'co_return', 'co_await', 'co_yield', 'throw', 'case', 'else', 'delete', 'new', 'do'}


def last_declaration_is_lambda(code, name, before):
    """Whether the nearest declaration of `name` before `before` makes it a capturing lambda."""
    head = code[:before]
    last_lambda = -1
    for m in NAMED_LAMBDA.finditer(head):
        if m.group(1) == name and m.group(2).strip():
            last_lambda = m.end()
    if last_lambda < 0:
        return False
    # A later declaration of the same name (a variable or a parameter) hides it.
    other = re.compile(r'\b(\w+)(?:[\s*&>]|\(\))+\b' + re.escape(name) + r'\s*(?:=|;|\{|,|\)|\()')
    for m in other.finditer(head, last_lambda):
        if m.group(1) not in NOT_TYPES:
            return False
    return True


def sites(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    code = blank_comments_and_strings(text)
    named = {m.group(1) for m in NAMED_LAMBDA.finditer(code) if m.group(2).strip()}
    found = []
    for m in re.finditer(r'\bco_await\b', code):
        end = awaited_span(code, m.end())
        span = code[m.end():end]
        why = None
        for lm in LAMBDA.finditer(span):
            if lm.group(2).strip():
                why = 'a lambda with captures is built inside the awaited expression'
                break
        if not why and named:
            for name in named:
                if re.search(r'[(,]\s*' + re.escape(name) + r'\s*[,)]', span) \
                        and last_declaration_is_lambda(code, name, m.start()):
                    why = 'the capturing lambda "%s" is handed to the awaited call, which converts it inside the expression' % name
                    break
        if why:
            line = code.count('\n', 0, m.start()) + 1
            found.append((line, why, text.splitlines()[line - 1].strip()))
    return found


def main(argv):
    roots = argv[1:] or ['.']
    total = 0
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if not name.endswith(EXTS):
                    continue
                path = os.path.join(folder, name)
                for line, why, source in sites(path):
                    print('%s:%d: %s: %s' % (path, line, why, source))
                    total += 1
    if total:
        print('%d co_await expression(s) build a capturing lambda; build it in a local of its '
              'final type (the std::function itself) before the await' % total, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
