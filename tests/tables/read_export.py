#!/usr/bin/python3
"""Reads an exported file back with an independent reader and prints what it found as JSON.

usage: read_export.py csv|xlsx FILE ROW...
The rows asked for are given with their values (and for xlsx each value's type and number format);
the total row count, the BOM (csv), the frozen pane and column widths (xlsx) come too.
"""
import csv
import json
import re
import sys

# Workbook text escapes the characters XML cannot hold as _xHHHH_ (ECMA-376 ST_Xstring); a reader such
# as Excel decodes them, openpyxl's read-only mode leaves them as written.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescape(value):
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value) if isinstance(value, str) else value


def read_csv(path, wanted):
    with open(path, "rb") as raw:
        bom = raw.read(3) == b"\xef\xbb\xbf"
    out = {"bom": bom, "sample": {}}
    count = 0
    with open(path, newline="", encoding="utf-8-sig") as stream:
        for index, row in enumerate(csv.reader(stream)):
            if index in wanted:
                out["sample"][str(index)] = [[value, "str", ""] for value in row]
            count += 1
    out["rows"] = count
    return out


def read_xlsx(path, wanted):
    import openpyxl

    # Full mode for the sheet's settings, which read-only mode does not give.
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.active
    out = {"sample": {}}
    count = 0
    for index, row in enumerate(sheet.iter_rows()):
        if index in wanted:
            out["sample"][str(index)] = [
                [unescape(cell.value), type(cell.value).__name__, cell.number_format] for cell in row
            ]
        count += 1
    out["rows"] = count
    book.close()
    if count <= 10000:
        full = openpyxl.load_workbook(path)
        sheet = full.active
        out["frozen"] = sheet.freeze_panes
        out["widths"] = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.width}
    return out


def main():
    kind, path, wanted = sys.argv[1], sys.argv[2], {int(arg) for arg in sys.argv[3:]}
    result = read_csv(path, wanted) if kind == "csv" else read_xlsx(path, wanted)
    print(json.dumps(result, ensure_ascii=False, default=str))


main()
