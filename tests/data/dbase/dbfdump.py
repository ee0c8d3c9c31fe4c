#!/usr/bin/env python3
"""Prints a dBase table as JSON, read with python3-dbf.

The table tests compare what they wrote with what this independent reader sees:
{"fields": [[name, type, length, decimals], ...],
 "records": [{"deleted": bool, "values": [...]}, ...]}
Text values lose their trailing blanks, dates are ISO strings, empty values are null.
"""
import datetime
import json
import sys

import dbf


def main(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    out = {"fields": [], "records": []}
    for name in table.field_names:
        code, length, decimals, _ = table.field_info(name)
        out["fields"].append([name, chr(code), length, decimals])
    for record in table:
        values = []
        for name in table.field_names:
            value = record[name]
            if isinstance(value, str):
                value = value.rstrip(" ")
            elif isinstance(value, datetime.date):
                value = value.isoformat()
            values.append(value)
        out["records"].append({"deleted": bool(dbf.is_deleted(record)), "values": values})
    table.close()
    json.dump(out, sys.stdout, ensure_ascii=True)


if __name__ == "__main__":
    main(sys.argv[1])
