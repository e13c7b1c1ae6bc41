#!/usr/bin/env python3
"""Lists the C++ functions longer than a limit (default 80 lines), longest first; exit 1 if there is one.

    tools/long-functions.py [--limit N] [PATH ...]      (default: src/)

A function's length runs from the line its name is on to the line of its closing brace. Lambdas count towards the
function they are written in; a table that is data (an initializer at namespace or class scope) is no function.
The reading is lexical: comments, strings and preprocessor lines are blanked first, then braces are matched, and a
brace opens a function body when what leads up to it at that scope ends in a parameter list (with its qualifiers,
a trailing return type or a constructor's initializer list).
"""
import argparse
import os
import re
import sys

SCOPE_WORDS = re.compile(r'^(template\s*<.*>\s*)?(class|struct|union|enum|namespace|extern\s+"C")\b', re.S)


def blank(text):
    """The text with comments, string and character literals and preprocessor lines turned into spaces (newlines
    kept), so braces inside them do not count and line numbers stay put."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#':
            j = i
            while j < n and (text[j] != '\n' or text[j - 1] == '\\'):
                j += 1
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
            continue
        if c == '\n':
            line_start = True
        elif not c.isspace():
            line_start = False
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
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(' ' * (min(j, n - 1) + 1 - i))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(text, at):
    """The index of the brace that closes the one at `at`."""
    depth = 0
    for j in range(at, len(text)):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


def is_function_header(header):
    h = ' '.join(header.split())
    if not h or SCOPE_WORDS.match(h) or '(' not in h:
        return False
    before_paren = h[:h.index('(')]
    if '=' in before_paren and 'operator' not in before_paren:
        return False  # an initializer: x = f(...) {, or a lambda held in a variable
    # What follows the parameter list: qualifiers, a trailing return type, or an initializer list.
    return re.search(r'\)\s*(const|override|final|noexcept(\([^)]*\))?|mutable|->\s*[\w:<>,\s*&]+|\s)*$', h) is not None \
        or re.search(r'\)\s*:\s*[\w:]+[({]', h) is not None


def functions(text):
    """(name line, end line, header) of each function body in blanked `text`."""
    found = []

    def scan(start, end):
        header_start = start
        i = start
        while i < end:
            c = text[i]
            if c in ';}':
                header_start = i + 1
            elif c == '{':
                header = text[header_start:i]
                close = matching(text, i)
                h = ' '.join(header.split())
                if SCOPE_WORDS.match(h) and '(' not in h.split('{')[0].split('=')[0] or h.startswith('extern'):
                    scan(i + 1, close)
                    header_start = close + 1
                    i = close + 1
                    continue
                # A brace in a constructor's initializer list (member{value}) belongs to the header.
                if re.search(r'\)\s*:\s*.*[\w>]\s*$', h) or re.search(r'[}\)],\s*[\w:]+\s*$', h):
                    i = close + 1
                    continue
                if is_function_header(header):
                    lead = len(header) - len(header.lstrip())
                    name_at = header_start + lead
                    paren = text.find('(', name_at)
                    found.append((text.count('\n', 0, paren) + 1, text.count('\n', 0, close) + 1, h))
                    header_start = close + 1
                else:
                    # Data: an initializer, an enum's values; what follows up to ';' is still the same declaration.
                    pass
                i = close + 1
                continue
            i += 1

    scan(0, len(text))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--limit', type=int, default=80)
    parser.add_argument('paths', nargs='*', default=['src'])
    args = parser.parse_args()
    long = []
    for root in args.paths:
        files = [root] if os.path.isfile(root) else [
            os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs if f.endswith(('.h', '.cpp', '.hpp', '.cc'))]
        for path in sorted(files):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = blank(f.read())
            for first, last, header in functions(text):
                length = last - first + 1
                if length > args.limit:
                    name = re.sub(r'\s*\(.*', '', header).split(' ')[-1]
                    long.append((length, path, first, name))
    for length, path, first, name in sorted(long, reverse=True):
        print(f'{path}:{first}: {name}: {length} lines')
    if long:
        print(f'{len(long)} functions over {args.limit} lines', file=sys.stderr)
    return 1 if long else 0


if __name__ == '__main__':
    sys.exit(main())
