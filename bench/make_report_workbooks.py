#!/usr/bin/python3
"""Writes COUNT keyword report workbooks of ROWS data rows each (about 20,000 distinct keywords over 200
files of 1,000 rows) into FOLDER, as the integration benchmark reads them: BIFF .xls (xlwt), or .xlsx
(openpyxl) when FORMAT is xlsx.
usage: make_report_workbooks.py FOLDER [COUNT] [ROWS] [FORMAT]"""
import os
import random
import sys

import openpyxl
import xlwt

folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
xlsx = len(sys.argv) > 4 and sys.argv[4] == "xlsx"
os.makedirs(folder, exist_ok=True)
random.seed(7)
stems = ["连衣裙", "半身裙", "T恤", "衬衫", "牛仔裤", "卫衣", "外套", "毛衣", "风衣", "短裤"]
mods = ["女", "夏季", "新款", "韩版", "宽松", "显瘦", "长款", "短款", "大码", "学生"]
keywords = ["%s%s%s%d" % (random.choice(mods), random.choice(stems), random.choice(mods), n) for n in range(20000)]
for index in range(count):
    if xlsx:
        book = openpyxl.Workbook()
        sheet = book.active
        write = lambda r, c, value: sheet.cell(row=r + 1, column=c + 1, value=value)
    else:
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("sheet1")
        write = sheet.write
    for title_row in range(5):
        write(title_row, 0, "标题%d" % title_row)
    for r in range(rows):
        visitors = random.randint(0, 500)
        buyers = random.randint(0, max(0, visitors // 10))
        values = {0: random.choice(keywords), 6: visitors, 9: buyers, 10: buyers + random.randint(0, 3),
                  11: round(buyers * random.uniform(10, 300), 2),
                  12: "%.2f%%" % (100.0 * buyers / visitors if visitors else 0)}
        for column, value in values.items():
            write(5 + r, column, value)
    book.save(os.path.join(folder, "report%03d.%s" % (index, "xlsx" if xlsx else "xls")))
