#!/usr/bin/python3
"""Reads the log files that the log-file fuzz targets kept with readers we did not write, and checks
that each holds what its .expect file says.

usage: read_back.py FOLDER

  .csv   Python's code page 932 codec; the lines after the last title line, one JSON string a line
  .xls   xlrd
  .xlsx  openpyxl (texts unescaped as the format says: _xHHHH_ is the character HHHH)

A workbook's .expect file has one JSON array [row, column, value] a line, rows and columns 1-based:
a text, a number, or null for a cell whose value is open (a time that is not finite). The workbook
must hold exactly these cells, every number finite. Prints one line per file that does not hold
and exits 1 when there is one.
"""
import json
import math
import os
import re
import sys

TITLES = ("  時間[ms] , E ,    ID    ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n",
          "  時間[ms] , ID  ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n")
ESCAPED = re.compile("_x([0-9A-Fa-f]{4})_")


def csv(path, expected):
    text = open(path, "rb").read().decode("cp932")
    at = max(text.rfind(t) + len(t) if t in text else -1 for t in TITLES)
    if at < 0:
        return "no title line"
    lines = text[at:].splitlines(keepends=True)
    if lines != expected:
        return "lines differ: %r != %r" % (lines[:3], expected[:3])
    return None


def xls(path):
    import xlrd

    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    cells = {}
    for r in range(sheet.nrows):
        for c, (kind, value) in enumerate(zip(sheet.row_types(r), sheet.row_values(r))):
            if kind == xlrd.XL_CELL_TEXT:
                cells[(r + 1, c + 1)] = value
            elif kind == xlrd.XL_CELL_NUMBER:
                cells[(r + 1, c + 1)] = float(value)
            elif kind not in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                cells[(r + 1, c + 1)] = ("other", value)
    return cells


def xlsx(path):
    import openpyxl

    sheet = openpyxl.load_workbook(path).worksheets[0]
    cells = {}
    for (r, c), cell in sheet._cells.items():
        if cell.value is None:
            continue
        if isinstance(cell.value, str):
            cells[(r, c)] = ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), cell.value)
        elif isinstance(cell.value, (int, float)):
            cells[(r, c)] = float(cell.value)
        else:
            cells[(r, c)] = ("other", cell.value)
    return cells


def workbook(path, expected, read):
    cells = read(path)
    for at, value in cells.items():
        if isinstance(value, float) and not math.isfinite(value):
            return "cell %s holds %r" % (at, value)
    want = {}
    for row, col, value in expected:
        if value is None:
            cells.pop((row, col), None)
        else:
            want[(row, col)] = float(value) if isinstance(value, (int, float)) else value
    for at in sorted(set(cells) | set(want)):
        got, value = cells.get(at), want.get(at)
        if isinstance(value, float) and isinstance(got, float):
            if got == value or abs(got - value) <= 1e-15 * abs(value):
                continue
        elif got == value or cut_by_escapes(path, value, got):
            continue
        return "cell %s: written %.200r, read %.200r" % (at, value, got)
    return None


def cut_by_escapes(path, written, read):
    """An .xlsx writes NUL and a literal _xHHHH_ as escapes of seven characters, which count
    against a cell's 32767: a long text that needs them may lose its end, nothing else."""
    return (path.endswith(".xlsx") and isinstance(written, str) and isinstance(read, str)
            and len(written) > 32767 // 7 and ("\0" in written or "_x" in written)
            and len(read) < len(written) and written.startswith(read))


def check(path):
    with open(path + ".expect", encoding="utf-8") as f:
        expected = [json.loads(line) for line in f if line.strip()]
    try:
        if path.endswith(".csv"):
            return csv(path, expected)
        return workbook(path, expected, xlsx if path.endswith(".xlsx") else xls)
    except Exception as e:  # a file the reader refuses
        return "%s: %s" % (type(e).__name__, e)


def main():
    folder = sys.argv[1]
    files = sorted(os.path.join(folder, n) for n in os.listdir(folder) if not n.endswith(".expect"))
    failed = 0
    for path in files:
        problem = check(path)
        if problem:
            failed += 1
            print("%s: %s" % (path, problem))
    print("read back %d files, %d do not hold" % (len(files), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
