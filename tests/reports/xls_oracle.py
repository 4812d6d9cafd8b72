"""Reads spreadsheets back with xlrd, an independent reader, for the tests.

  xls_oracle.py dump FILE.xls
      Every sheet as "sheet<TAB>NAME", then one line per row: the cells
      separated by tabs, text as "s:TEXT" ("S:TEXT" when its font is bold),
      numbers as "n:%.17g", empty cells empty, trailing empty cells left
      out. Anything xlrd reports while reading is printed after "xlrd:".
  xls_oracle.py stream FILE.ole RAW
      Checks that the compound document FILE.ole holds RAW as its
      "Workbook" stream (followed only by zero padding); prints "same" or
      what differs.
"""
import io
import sys

import xlrd
from xlrd import compdoc

sys.stdout.reconfigure(encoding="utf-8")


def dump(path):
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log, formatting_info=True)
    for sheet in book.sheets():
        print("sheet\t" + sheet.name)
        for r in range(sheet.nrows):
            cells = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                    cells.append("")
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    bold = book.font_list[book.xf_list[cell.xf_index].font_index].bold
                    cells.append(("S:" if bold else "s:") + cell.value)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells.append("n:%.17g" % cell.value)
                else:
                    cells.append("?%d" % cell.ctype)
            while cells and cells[-1] == "":
                cells.pop()
            print("\t".join(cells))
    for line in log.getvalue().splitlines():
        print("xlrd: " + line)


def stream(path, raw_path):
    log = io.StringIO()
    with open(path, "rb") as f:
        doc = compdoc.CompDoc(f.read(), logfile=log)
    got = doc.get_named_stream("Workbook")
    with open(raw_path, "rb") as f:
        raw = f.read()
    if got is None:
        print("no Workbook stream")
    elif got[: len(raw)] != raw:
        print("stream differs (%d bytes read, %d written)" % (len(got), len(raw)))
    elif got[len(raw):].strip(b"\0"):
        print("padding is not zero")
    else:
        print("same")
    for line in log.getvalue().splitlines():
        print("xlrd: " + line)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        stream(sys.argv[2], sys.argv[3])
