#!/usr/bin/env python3
"""Checks the kappa and alpha of an agreement CSV against outside implementations.

Usage: agreement-check.py LABELS.tsv FIGURES.csv

LABELS.tsv holds one line per code: its name, the first coder's labels and the second's, each a
string of 0 and 1, one per character (what morla-cli writes with MORLA_AGREEMENT_LABELS).
FIGURES.csv is what morla-cli agreement --csv wrote. Every code's row, and the "(all codes)"
row over all codes' labels together, must give scikit-learn's cohen_kappa_score and NLTK's
Krippendorff's alpha to the four places written; where those are undefined (one value only)
the CSV must say n/a. Exits 0 when all agree, 1 on a difference, 77 when a module is missing.
"""
import csv
import math
import sys
import warnings

try:
    from sklearn.metrics import cohen_kappa_score
    from nltk.metrics.agreement import AnnotationTask
except ImportError as e:  # the packages python3-sklearn and python3-nltk
    print("skipped: %s (Debian packages python3-sklearn, python3-nltk)" % e)
    sys.exit(77)


def kappa(first, second):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        k = cohen_kappa_score(list(first), list(second))
    return None if math.isnan(k) else k


def alpha(first, second):
    # NLTK answers 1 for a single value; the formula is undefined there.
    if len(set(first) | set(second)) < 2:
        return None
    data = [("first", i, v) for i, v in enumerate(first)]
    data += [("second", i, v) for i, v in enumerate(second)]
    return AnnotationTask(data=data).alpha()


def matches(written, value):
    if value is None:
        return written == "n/a"
    return written != "n/a" and abs(float(written) - value) <= 0.00005 + 1e-9


def main(labels_path, csv_path):
    labels = {}
    order = []
    with open(labels_path, encoding="utf-8") as f:
        for line in f:
            name, first, second = line.rstrip("\n").split("\t")
            labels[name] = (first, second)
            order.append(name)
    with open(csv_path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    labels["(all codes)"] = ("".join(labels[n][0] for n in order),
                             "".join(labels[n][1] for n in order))
    failed = 0
    for row in rows:
        first, second = labels[row["code"]]
        for column, value in (("kappa", kappa(first, second)), ("alpha", alpha(first, second))):
            if not matches(row[column], value):
                failed += 1
                print("%s: %s is %s, the outside implementation gives %s"
                      % (row["code"], column, row[column], value))
    if len(rows) != len(order) + 1:
        print("the CSV has %d rows for %d codes" % (len(rows), len(order)))
        failed += 1
    print("%d rows checked, %d differences" % (len(rows), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
