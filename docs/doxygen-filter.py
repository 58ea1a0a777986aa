#!/usr/bin/env python3
"""Doxygen's input filter for the public headers (docs/Doxyfile): the headers keep plain //
comments, and this reads the comment block right above a declaration, and a comment after a
member on its line, as the declaration's documentation; a header's opening comment documents
the file. Section comments (// --- ...), comments before a blank line and comments inside
macros stay plain. Usage: doxygen-filter.py FILE (the converted text on standard output)."""
import re
import sys

def convert(text):
    ls = text.split('\n')
    out = list(ls)
    n = len(ls)
    def is_comment(l): return re.match(r'^\s*//', l) is not None and not re.match(r'^\s*///', l)
    i = 0
    # file header block
    if ls and ls[0].startswith('#pragma once'):
        j = 1
        while j < n and ls[j].startswith('//') and not ls[j].startswith('///'): j += 1
        if j > 1:
            for k in range(1, j):
                out[k] = '///' + ls[k][2:]
            out[1] = '/// \\file\n' + out[1]
            i = j
    trailing_col = None
    while i < n:
        l = ls[i]
        m = re.match(r'^(\s*)//(?!/)(.*)$', l)
        if m:
            indent = len(m.group(1))
            # continuation of a trailing comment on the line above
            if trailing_col is not None and indent == trailing_col:
                out[i] = ' ' * indent + '///<' + m.group(2)
                i += 1
                continue
            j = i
            while j < n and re.match(r'^\s*//(?!/)', ls[j]) and len(ls[j]) - len(ls[j].lstrip()) == indent: j += 1
            nxt = ls[j] if j < n else ''
            block_first = ls[i].strip()
            macro = ls[i].rstrip().endswith('\\') or (i > 0 and ls[i-1].rstrip().endswith('\\'))
            ok = (nxt.strip() != '' and not nxt.lstrip().startswith(('#', '}', '//')) and
                  not re.match(r'^\s*(public|private|protected):', nxt) and
                  not block_first.startswith('// ---') and not macro and
                  len(nxt) - len(nxt.lstrip()) == indent)
            if ok:
                for k in range(i, j):
                    out[k] = re.sub(r'^(\s*)//', r'\1///', ls[k], count=1)
            trailing_col = None
            i = j
            continue
        # trailing comment
        tm = re.match(r'^(.*\S)(\s+)//(?!/)(.*)$', l)
        trailing_col = None
        if tm and '"' not in tm.group(1).split('//')[0][-1:] and not l.rstrip().endswith('\\'):
            code = tm.group(1)
            if code.count('"') % 2 == 0 and not code.lstrip().startswith('#'):
                out[i] = code + tm.group(2) + '///<' + tm.group(3)
                trailing_col = len(code) + len(tm.group(2))
        i += 1
    return '\n'.join(out)


if __name__ == "__main__":
    with open(sys.argv[1], encoding="utf-8") as source:
        sys.stdout.write(convert(source.read()))
