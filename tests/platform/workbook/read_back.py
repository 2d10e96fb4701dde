#!/usr/bin/python3
"""Reads workbooks back with independent readers and prints what they hold, one fact a line.

usage: read_back.py STYLE_ROWS FILE...   (.xls through xlrd, .xlsx through openpyxl)

  file <path>
  sheet <index> <name>
  cell <row> <col> T|N <value>           rows and columns 1-based; numbers as repr(float)
  merge <r1> <c1> <r2> <c2>
  width <col> <characters>
  filter <r1> <c1> <r2> <c2>
  style <row> <col> <font> <size> <bold> <align> <fill> <borders> <numfmt>   rows <= STYLE_ROWS
  records <largest record data size> autofilterinfo <columns or -> (.xls only)
  error <text>

Text longer than 200 characters is printed as #<length>:<crc32 of its UTF-8>; tabs, line ends and
backslashes are escaped.
"""
import concurrent.futures
import os
import struct
import sys
import zlib

ALIGN = {0: "general", 1: "left", 2: "center", 3: "right"}


def text(s):
    if len(s) > 200:
        return "#%d:%08x" % (len(s), zlib.crc32(s.encode("utf-8")))
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def lines():
    """A list of lines and the function that appends one line of tab-separated parts to it."""
    found = []
    return found, lambda *parts: found.append("\t".join(str(p) for p in parts))


def xls(path, style_rows):
    import xlrd

    found, out = lines()
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)
    for si in range(book.nsheets):
        sh = book.sheet_by_index(si)
        out("sheet", si, sh.name)
        for r in range(sh.nrows):
            types, values = sh.row_types(r), sh.row_values(r)
            for c, (ctype, value) in enumerate(zip(types, values)):
                if ctype == xlrd.XL_CELL_TEXT:
                    out("cell", r + 1, c + 1, "T", text(value))
                elif ctype == xlrd.XL_CELL_NUMBER:
                    out("cell", r + 1, c + 1, "N", repr(value))
                if r < style_rows:
                    xf = book.xf_list[sh.cell_xf_index(r, c)]
                    font = book.font_list[xf.font_index]
                    bg = xf.background
                    fill = "none"
                    if bg.fill_pattern == 1:
                        fill = "%02X%02X%02X" % book.colour_map[bg.pattern_colour_index]
                    b = xf.border
                    borders = "".join(str(int(s == 1)) for s in (b.left_line_style, b.right_line_style,
                                                                 b.top_line_style, b.bottom_line_style))
                    out("style", r + 1, c + 1, font.name, "%g" % (font.height / 20), int(font.bold),
                        ALIGN.get(xf.alignment.hor_align, "other"), fill, borders,
                        book.format_map[xf.format_key].format_str)
        for rlo, rhi, clo, chi in sh.merged_cells:
            out("merge", rlo + 1, clo + 1, rhi, chi)
        for c in sorted(sh.colinfo_map):
            out("width", c + 1, "%.4f" % (sh.colinfo_map[c].width / 256))
        for name in book.name_obj_list:
            if name.name == "_FilterDatabase" and name.scope == si and name.hidden:
                _, rlo, rhi, clo, chi = name.area2d()
                out("filter", rlo + 1, clo + 1, rhi, chi)
    # The records themselves: no record over the BIFF8 limit, and the AutoFilter's record.
    from xlrd import compdoc

    with open(path, "rb") as f:
        mem = compdoc.CompDoc(f.read(), logfile=sys.stderr).get_named_stream("Workbook")
    largest, pos, columns = 0, 0, "-"
    while pos + 4 <= len(mem):
        rtype, size = struct.unpack_from("<HH", mem, pos)
        if rtype == 0 and size == 0:
            break  # padding after the last EOF
        largest = max(largest, size)
        if rtype == 0x009D:
            columns = struct.unpack_from("<H", mem, pos + 4)[0]
        pos += 4 + size
    out("records", largest, "autofilterinfo", columns)
    return found


def xlsx(path, style_rows):
    import openpyxl
    from openpyxl.utils.cell import range_boundaries

    found, out = lines()
    book = openpyxl.load_workbook(path)
    for si, sh in enumerate(book.worksheets):
        out("sheet", si, sh.title)
        # The stored cells only: iter_rows would visit every cell of the used rectangle.
        for (r, c), cell in sorted(sh._cells.items()):
            if cell.value is not None:
                if isinstance(cell.value, str):
                    out("cell", r, c, "T", text(cell.value))
                else:
                    out("cell", r, c, "N", repr(float(cell.value)))
            if r <= style_rows:
                f = cell.fill
                fill = f.fgColor.rgb[-6:] if f.fill_type == "solid" else "none"
                b = cell.border
                borders = "".join(str(int(s.style == "thin")) for s in (b.left, b.right, b.top, b.bottom))
                out("style", r, c, cell.font.name, "%g" % cell.font.sz, int(bool(cell.font.b)),
                    cell.alignment.horizontal or "general", fill, borders, cell.number_format)
        for m in sh.merged_cells.ranges:
            out("merge", m.min_row, m.min_col, m.max_row, m.max_col)
        for dim in sh.column_dimensions.values():
            if dim.width:
                for c in range(dim.min, dim.max + 1):
                    out("width", c, "%.4f" % dim.width)
        if sh.auto_filter.ref:
            c1, r1, c2, r2 = range_boundaries(sh.auto_filter.ref)
            out("filter", r1, c1, r2, c2)
    return found


def read(job):
    path, style_rows = job
    try:
        found = (xlsx if path.endswith(".xlsx") else xls)(path, style_rows)
    except Exception as e:  # the test shows what the reader refused
        found = ["error\t%s: %s" % (type(e).__name__, e)]
    return "\n".join(["file\t" + path] + found) + "\n"


def main():
    style_rows = int(sys.argv[1])
    jobs = [(path, style_rows) for path in sys.argv[2:]]
    # One process per file: the readers take seconds for a full log workbook.
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, min(len(jobs), os.cpu_count() or 1))) as pool:
        for found in pool.map(read, jobs):
            sys.stdout.write(found)


if __name__ == "__main__":
    main()
