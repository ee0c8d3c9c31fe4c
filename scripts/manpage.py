#!/usr/bin/env python3
"""Writes a program's manual page from what its --help and --version print.

    manpage.py PROGRAM --name NAME [--extra FILE] --output FILE.1 [--gzip]

The help is read as Morla's programs print it: a "Usage: PROGRAM ARGUMENTS" line, description
paragraphs, then sections headed "Title:" whose items start two spaces in, each a term with its
description after a gap of two or more spaces (at one column for the whole help) or on the
lines below it, further in. The sections become the page's sections (OPTIONS, ARGUMENTS,
SUBCOMMANDS, ...). The first sentence of the description, without a leading "Name: ", is the
page's one line in NAME. FILE holds the sections the help has no place for, in roff, each headed
"[TITLE]" on a line of its own; they follow in their order. --gzip writes FILE.1.gz beside it,
compressed as Debian's tools expect (no name, no time in its header).

The program runs with no display and no XDG_DATA_HOME, so that the page shows folders under the
home folder as "~/..." and names no one's folder. The page's date is SOURCE_DATE_EPOCH's when it
is set (reproducible builds), else today's.
"""

import argparse
import collections
import datetime
import gzip
import os
import re
import subprocess
import sys


def run(program, option):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"):
        env.pop(name, None)
    done = subprocess.run([program, option], env=env, capture_output=True, text=True,
                          encoding="utf-8", check=False)
    if done.returncode != 0 or not done.stdout.strip():
        sys.exit(f"manpage.py: {program} {option} failed (exit status {done.returncode}): "
                 f"{done.stderr.strip()}")
    return done.stdout


Item = collections.namedtuple("Item", "term description")


def parse_help(text):
    """Returns (usage arguments, description paragraphs, [(title, [Item])])."""
    lines = text.splitlines()
    gap = re.compile(r"^  (\S.*?\S) {2,}(\S.*)$")
    columns = collections.Counter(len(m.group(0)) - len(m.group(2))
                                  for m in map(gap.match, lines) if m)
    column = columns.most_common(1)[0][0] if columns else None

    def indent(line):
        return len(line) - len(line.lstrip(" "))

    usage, paragraphs, sections = None, [[]], []
    for i, line in enumerate(lines):
        if usage is None and line.startswith("Usage: "):
            usage = line[len("Usage: "):].split(" ", 1)
            continue
        if re.match(r"^[A-Z][A-Za-z -]*:$", line):
            sections.append((line[:-1], []))
            continue
        if not sections:
            if line.strip():
                paragraphs[-1].append(line.strip())
            elif paragraphs[-1]:
                paragraphs.append([])
            continue
        items = sections[-1][1]
        if re.match(r"^  \S", line):
            m = gap.match(line)
            if m:
                items.append(Item(m.group(1), [m.group(2)]))
            elif (column and len(line) > column and line[column - 1] == " "
                  and line[column] != " "
                  and not (i + 1 < len(lines) and indent(lines[i + 1]) not in (0, column))):
                # The longest term is followed by one space only; a term whose description
                # is on the lines below, further in but not at the column, is not split.
                items.append(Item(line[2:column].strip(), [line[column:].strip()]))
            else:
                items.append(Item(line.strip(), []))
        elif line.strip() and items:
            items[-1].description.append(line.strip())
    if usage is None:
        sys.exit("manpage.py: the help has no \"Usage:\" line")
    return usage[1] if len(usage) > 1 else "", [p for p in paragraphs if p], sections


def escape(text):
    text = text.replace("\\", "\\e")
    return re.sub(r"^([.'])", r"\\&\1", text, flags=re.M)


def option(word):
    return r"\fB" + escape(word).replace("-", r"\-") + r"\fR"


def mark_options(text):
    """Options named in running text, as --side is in "(--side: as its side node)"."""
    return re.sub(r"(?<![\w-])(--?[A-Za-z][\w-]*)", lambda m: option(m.group(1)), escape(text))


def term(text, placeholders):
    """A term in bold (options, subcommands, keywords) and italics (what the user fills in).
    With placeholders, every word but an option is one (a synopsis, the arguments)."""
    out = []
    for piece in re.split(r"([\s\[\]|,]+|\.\.\.)", text):
        if not piece:
            continue
        if re.fullmatch(r"[\s\[\]|,]+|\.\.\.", piece):
            out.append(escape(piece))
        elif piece.startswith("-"):
            out.append(option(piece))
        elif placeholders or re.search(r"[A-Z].*[A-Z]", piece):
            out.append(r"\fI" + escape(piece).replace("-", r"\-") + r"\fR")
        else:
            out.append(r"\fB" + escape(piece).replace("-", r"\-") + r"\fR")
    return "".join(out)


def read_extra(path):
    sections, title = [], None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            m = re.fullmatch(r"\[([A-Z][A-Z ]*)\]", line)
            if m:
                title = m.group(1)
                sections.append((title, []))
            elif title is not None:
                sections[-1][1].append(line)
            elif line.strip():
                sys.exit(f"manpage.py: {path}: text before the first [SECTION] heading")
    return [(t, "\n".join(body).strip("\n")) for t, body in sections]


def whatis(paragraphs):
    """"Morla: qualitative analysis of text documents. Without ..." -> "qualitative analysis of
    text documents"; "Runs Morla's commands ..." -> "runs Morla's commands ..."."""
    first = re.split(r"(?<=\.)\s", " ".join(paragraphs[0]), maxsplit=1)[0].rstrip(".")
    first = re.sub(r"^\S+: ", "", first)
    return first[:1].lower() + first[1:] if not re.match(r"^[A-Z]{2}", first) else first


def page(name, source, help_text, extra):
    usage, paragraphs, sections = parse_help(help_text)
    if not paragraphs:
        sys.exit("manpage.py: the help has no description")
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    day = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
           else datetime.datetime.now(datetime.timezone.utc)).strftime("%Y-%m-%d")
    out = [
        rf'.\" Made from "{name} --help" by scripts/manpage.py: change the help, not this page.',
        f'.TH "{name.upper()}" 1 "{day}" "{escape(source)}" "User Commands"',
        ".SH NAME",
        f"{escape(name).replace('-', chr(92) + '-')} \\- {escape(whatis(paragraphs))}",
        ".SH SYNOPSIS",
        f".B {escape(name)}",
    ]
    if usage:
        out.append(term(usage, placeholders=True))
    out.append(".SH DESCRIPTION")
    for i, paragraph in enumerate(paragraphs):
        if i:
            out.append(".PP")
        out.extend(mark_options(line) for line in paragraph)
    for title, items in sections:
        out.append(f'.SH "{title.upper()}"')
        for item in items:
            out.append(".TP")
            out.append(term(item.term, placeholders=title == "Arguments"))
            out.extend(mark_options(line) for line in item.description)
    for title, body in extra:
        out.append(f'.SH "{title}"')
        if body:
            out.append(body)
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program")
    parser.add_argument("--name", required=True, help="the program's name as the user types it")
    parser.add_argument("--extra", help="roff sections the help has no place for")
    parser.add_argument("--output", required=True)
    parser.add_argument("--gzip", action="store_true", help="write OUTPUT.gz too")
    args = parser.parse_args()

    help_text = run(args.program, "--help")
    version = run(args.program, "--version").split()[-1]
    extra = read_extra(args.extra) if args.extra else []
    text = page(args.name, "Morla " + version, help_text, extra).encode("utf-8")
    outputs = {args.output: text}
    if args.gzip:
        outputs[args.output + ".gz"] = gzip.compress(text, compresslevel=9, mtime=0)
    for path, data in outputs.items():
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
