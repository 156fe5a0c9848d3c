#!/usr/bin/env python3
"""Reads exported files back as an independent reader sees them, and prints them as JSON.

read_sheets.py xlsx FILE      every sheet of the workbook: each cell's type and value, the
                              number format, the frozen pane, the filter and the widths
read_sheets.py csv FILE...    each file as Python's csv module reads it (";" separated), and
                              whether it begins with the UTF-8 byte-order mark
"""
import csv
import json
import sys


def xlsx_cell(cell):
    if cell.value is None:
        return None
    import datetime
    if isinstance(cell.value, bool):
        return {"t": "b", "v": str(cell.value)}
    if isinstance(cell.value, (int, float)):
        return {"t": "n", "v": repr(cell.value), "f": cell.number_format}
    if isinstance(cell.value, (datetime.datetime, datetime.date)):
        return {"t": "d", "v": cell.value.strftime("%Y-%m-%d"), "f": cell.number_format}
    return {"t": "s", "v": str(cell.value)}


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.width}
        sheets.append({
            "name": sheet.title,
            "frozen": sheet.freeze_panes,
            "filter": sheet.auto_filter.ref,
            "widths": widths,
            "rows": [[xlsx_cell(c) for c in row] for row in sheet.iter_rows()],
        })
    return {"sheets": sheets}


def read_csv(paths):
    files = []
    for path in paths:
        with open(path, "rb") as raw:
            bom = raw.read(3) == b"\xef\xbb\xbf"
        with open(path, newline="", encoding="utf-8-sig") as f:
            rows = list(csv.reader(f, delimiter=";"))
        files.append({"path": path, "bom": bom, "rows": rows})
    return {"files": files}


if __name__ == "__main__":
    kind = sys.argv[1]
    result = read_xlsx(sys.argv[2]) if kind == "xlsx" else read_csv(sys.argv[2:])
    json.dump(result, sys.stdout, ensure_ascii=False)
