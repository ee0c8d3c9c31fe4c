#!/usr/bin/env python3
"""Makes the committed dBase fixtures of tests/platform/dbase.

level4.dbf: a dBase III table written by python3-dbf (C, N, N with decimals, F, L, D columns,
one deleted record, cp1252 text).
level7.dbf: a level 7 table built byte by byte (no Debian tool writes level 7): 68-byte header
with the language driver name, 48-byte field descriptors, "I" integers stored big-endian with
the sign bit flipped, a field-properties block after the terminator, one deleted record.

Run with Debian's python3 (python3-dbf installed) from this folder; the tests hold the values
written here.
"""
import datetime
import os
import struct

import dbf

HERE = os.path.dirname(os.path.abspath(__file__))


def level4():
    path = os.path.join(HERE, "level4.dbf")
    if os.path.exists(path):
        os.remove(path)
    table = dbf.Table(path, "Name C(30); Count N(11,0); Ratio N(8,2); Done L; Born D; Weight F(10,3)",
                      codepage="cp1252", dbf_type="db3")
    table.open(dbf.READ_WRITE)
    table.append(("Århus – “quoted” €", 5, 1.25, True, datetime.date(1970, 1, 2), 3.5))
    table.append(("gone", -3, None, False, None, None))
    table.append(("", None, -0.5, None, None, -12.125))
    table.append(("last", -2147483648, 99999.99, False, datetime.date(2024, 2, 29), 0))
    dbf.delete(table[1])
    table.close()


def int7(value):
    """A level 7 "I" value; None is the empty value (all zero bytes)."""
    if value is None:
        return b"\0\0\0\0"
    return struct.pack(">I", (value & 0xFFFFFFFF) ^ 0x80000000)


def level7():
    fields = [  # name, type, length, decimals
        ("z__ix", "I", 4, 0),
        ("z__id", "I", 4, 0),
        ("Name", "C", 40, 0),
        ("SeqNum", "I", 4, 0),
        ("NumCod", "I", 4, 0),
        ("Age", "N", 5, 0),
        ("Score", "F", 8, 2),
        ("Member", "L", 1, 0),
        ("Joined", "D", 8, 0),
        ("Interviewer", "C", 12, 0),  # longer than a dBase IV name may be
    ]
    rows = [  # (deleted, values)
        (False, [0, 12, "Interview Århus.rtf", 1, 3, "34", "12.50", "T", "20010203", "Ann"]),
        (True, [1, 13, "deleted row", 2, 0, "1", "1.00", "F", "20000101", "x"]),
        (False, [2, 14, "C:\\texts\\b.txt", 3, -5, "", "", "?", "", ""]),
        (False, [3, 15, "x", 4, None, "-7", "-0.25", "F", "19991231", "Bo"]),
    ]
    record_length = 1 + sum(f[2] for f in fields)
    properties = b"\0" * 14  # an empty field-properties block, as dBase 7 writes after 0x0D
    header_length = 68 + 48 * len(fields) + 1 + len(properties)

    header = bytearray(68)
    header[0] = 0x04
    header[1:4] = bytes([124, 5, 17])
    struct.pack_into("<IHH", header, 4, len(rows), header_length, record_length)
    header[29] = 0x57
    header[32:40] = b"DBWINUS0"
    descriptors = b""
    for name, kind, length, decimals in fields:
        d = bytearray(48)
        d[0:len(name)] = name.encode("ascii")
        d[32] = ord(kind)
        d[33] = length
        d[34] = decimals
        descriptors += bytes(d)

    data = b""
    for deleted, values in rows:
        rec = b"*" if deleted else b" "
        for (name, kind, length, decimals), value in zip(fields, values):
            if kind == "I":
                rec += int7(value)
            elif kind == "C":
                rec += value.encode("cp1252").ljust(length, b" ")
            elif kind in "NF":
                rec += value.encode("ascii").rjust(length, b" ")
            else:
                rec += value.encode("ascii").ljust(length, b" ")
        assert len(rec) == record_length
        data += rec

    with open(os.path.join(HERE, "level7.dbf"), "wb") as out:
        out.write(bytes(header) + descriptors + b"\r" + properties + data + b"\x1a")


if __name__ == "__main__":
    level4()
    level7()
