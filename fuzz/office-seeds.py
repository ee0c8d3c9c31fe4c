#!/usr/bin/env python3
"""Writes the seeds of fuzz_docx and fuzz_odt from the Word and OpenDocument fixtures of
tests/data/office: each document's parts, as the targets take them (separated by zero bytes),
leaving out a part that would make the seed longer than the targets' -max_len. (The corpora
also hold a few whole documents, "package-*", copied as they are, for the packages.)

    fuzz/office-seeds.py DOCX-FOLDER ODT-FOLDER
"""
import os
import sys
import zipfile

MAX_LEN = 49152
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "data", "office")
PARTS = {
    ".docx": ["word/document.xml", "word/styles.xml", "word/numbering.xml"],
    ".odt": ["content.xml", "styles.xml", "META-INF/manifest.xml"],
}


def seed(path, names):
    with zipfile.ZipFile(path) as z:
        parts = [z.read(n) if n in z.namelist() else b"" for n in names]
    out = parts[0]
    for part in parts[1:]:
        if len(out) + 1 + len(part) > MAX_LEN:
            part = b""
        out += b"\0" + part
    return out[:MAX_LEN]


def main():
    folders = {".docx": sys.argv[1], ".odt": sys.argv[2]}
    for name in sorted(os.listdir(FIXTURES)):
        ext = os.path.splitext(name)[1]
        if ext not in PARTS:
            continue
        os.makedirs(folders[ext], exist_ok=True)
        with open(os.path.join(folders[ext], "seed-" + name), "wb") as f:
            f.write(seed(os.path.join(FIXTURES, name), PARTS[ext]))


if __name__ == "__main__":
    main()
