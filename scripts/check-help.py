#!/usr/bin/env python3
"""Check the structure of the help document resources/morla.hlp.

The program opens its help window at a topic by anchor name (the help context
number of a menu item or window, "IDH_Upgrade" for the upgrade tool, and
"helponhelp"). This checker fails (exit status 1) and names the anchor when:

  - an expected topic anchor is missing, duplicated or out of order;
  - an anchor is not the first thing inside a heading (h1 to h3): Qt's rich
    text engine, which the help window uses, loses an empty <a name> that
    stands between blocks, or ties it to the end of the block before it;
  - a topic is not listed in the contents (links between the "contents"
    anchor and the first topic);
  - any "#name" link points to no anchor;
  - the document is not UTF-8, or uses scripts or outside files.

Usage: check-help.py [PATH]    (default: ../resources/morla.hlp beside this script)
"""

import os
import sys
from html.parser import HTMLParser

# Topic anchors in document order.
EXPECTED = [
    "1000", "1050", "1100", "1120", "1130", "1140", "1145", "1150", "1160", "1165", "1170", "1175",
    "1200", "1220", "1226", "1230", "1233", "1236", "1238", "1250", "1260", "1270",
    "1350", "1400", "1410", "1420", "1450", "1452", "1454", "1456", "1457", "1460",
    "1462", "1464", "1466", "1467", "1475", "1500", "1540", "1900", "3150", "3151",
    "3152", "3160", "3161", "3162", "3200", "3210", "3215", "3220", "3240", "3250",
    "3260", "3270", "3275", "3278", "3282", "3290", "3300", "3500", "4000", "5200",
    "5220", "6300", "IDH_Upgrade", "helponhelp",
]
CONTENTS = "contents"
HEADINGS = {"h1", "h2", "h3"}
FORBIDDEN_TAGS = {"script", "img", "link", "iframe", "object", "embed"}


class HelpParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = []          # (name, line) in document order
        self.links = []            # (target, line, inside_contents)
        self.external = []         # (what, line)
        self.misplaced = []        # anchor names not at the start of a heading
        self._heading = None       # open heading tag, or None
        self._heading_empty = False  # nothing seen yet inside the open heading
        self._contents_open = False

    def _line(self):
        return self.getpos()[0]

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in FORBIDDEN_TAGS:
            self.external.append(("<%s>" % tag, self._line()))
        if tag in HEADINGS:
            self._heading = tag
            self._heading_empty = True
            return
        at_heading_start = self._heading is not None and self._heading_empty
        self._heading_empty = False
        if tag != "a":
            return
        name = attrs.get("name")
        href = attrs.get("href")
        if name is not None:
            self.anchors.append((name, self._line()))
            if not at_heading_start:
                self.misplaced.append(name)
            if name == CONTENTS:
                self._contents_open = True
            elif self._contents_open:
                self._contents_open = False
        if href is not None:
            if href.startswith("#"):
                self.links.append((href[1:], self._line(), self._contents_open))
            else:
                self.external.append(("link " + href, self._line()))

    def handle_endtag(self, tag):
        if tag == self._heading:
            self._heading = None
        self._heading_empty = False

    def handle_data(self, data):
        if data.strip():
            self._heading_empty = False


def check(path):
    errors = []
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        return ["cannot read %s: %s" % (path, e)]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        return ["%s is not UTF-8: %s" % (path, e)]

    parser = HelpParser()
    parser.feed(text)
    parser.close()

    names = [n for n, _ in parser.anchors]
    lines = {}
    for n, line in parser.anchors:
        lines.setdefault(n, []).append(line)

    for name in [CONTENTS] + EXPECTED:
        if name not in lines:
            errors.append("missing anchor %s" % name)
        elif len(lines[name]) > 1:
            errors.append("duplicated anchor %s (lines %s)"
                          % (name, ", ".join(map(str, lines[name]))))

    topics = [n for n in names if n in EXPECTED]
    seen = []
    for n in topics:
        if n not in seen:
            seen.append(n)
    present = [n for n in EXPECTED if n in seen]
    if seen != present:
        for want, got in zip(present, seen):
            if want != got:
                errors.append("anchor %s out of order (expected %s at this place)" % (got, want))
                break

    if names and names[0] != CONTENTS:
        errors.append("anchor %s comes before the contents anchor" % names[0])

    for n in parser.misplaced:
        errors.append("anchor %s is not at the start of a heading, as in <h2><a name=\"%s\"></a>Title</h2>"
                      % (n, n))

    known = set(names)
    contents_targets = set()
    for target, line, in_contents in parser.links:
        if target not in known:
            where = "contents link" if in_contents else "link"
            errors.append("%s #%s (line %d) points to no anchor" % (where, target, line))
        if in_contents:
            contents_targets.add(target)
    for n in EXPECTED:
        if n in known and n not in contents_targets:
            errors.append("anchor %s is not listed in the contents" % n)

    for what, line in parser.external:
        errors.append("%s (line %d): no scripts or outside files allowed" % (what, line))
    return errors


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    path = argv[1] if len(argv) > 1 else os.path.join(here, os.pardir, "resources", "morla.hlp")
    errors = check(path)
    if errors:
        for e in errors:
            print("check-help: %s" % e, file=sys.stderr)
        return 1
    print("check-help: %s: %d topics, all anchors present and linked" % (path, len(EXPECTED)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
