#!/usr/bin/python3
"""Reads an exported file back with an independent reader and prints what it found as JSON.

usage: read_export.py csv|xlsx|tab|sheet-xml FILE ROW...
The rows asked for are given with their values (and for xlsx each value's type and number format);
the total row count, the BOM (csv), the frozen pane and column widths (xlsx) come too. "tab" reads the
GB18030 tab text; "sheet-xml" parses every XML part of a workbook with the strict expat parser and gives
the sheet's cells as the parts hold them: [reference, type, text], plus how many formulas there are.
"""
import csv
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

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


def read_tab(path, wanted):
    with open(path, "rb") as raw:
        text = raw.read().decode("gb18030")  # strict: undecodable bytes fail the read
    lines = text.split("\r\n")
    out = {"sample": {}, "trailing": lines[-1], "widths": sorted({line.count("\t") for line in lines[:-1]})}
    for index, line in enumerate(lines[:-1]):
        if index in wanted:
            out["sample"][str(index)] = [[value, "str", ""] for value in line.split("\t")[:-1]]
    out["rows"] = len(lines) - 1
    return out


def read_sheet_xml(path, wanted):
    main_ns = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    out = {"errors": {}, "sample": {}, "formulas": 0}
    with zipfile.ZipFile(path) as archive:
        for name in archive.namelist():
            if not name.endswith((".xml", ".rels")):
                continue
            try:
                root = ElementTree.fromstring(archive.read(name))
            except ElementTree.ParseError as error:
                out["errors"][name] = str(error)
                continue
            if name != "xl/worksheets/sheet1.xml":
                continue
            out["formulas"] = len(root.findall(".//" + main_ns + "f"))
            for index, row in enumerate(root.iter(main_ns + "row")):
                if index not in wanted:
                    continue
                cells = []
                for cell in row.findall(main_ns + "c"):
                    texts = cell.findall(".//" + main_ns + "t")
                    value = cell.find(main_ns + "v")
                    text = "".join(t.text or "" for t in texts) if texts else (value.text if value is not None else "")
                    cells.append([cell.get("r"), cell.get("t", "n"), unescape(text)])
                out["sample"][str(index)] = cells
    return out


def main():
    kind, path, wanted = sys.argv[1], sys.argv[2], {int(arg) for arg in sys.argv[3:]}
    readers = {"csv": read_csv, "xlsx": read_xlsx, "tab": read_tab, "sheet-xml": read_sheet_xml}
    result = readers[kind](path, wanted)
    print(json.dumps(result, ensure_ascii=False, default=str))


main()
