#!/usr/bin/python3
"""The store keyword integration with pandas and xlrd (.xls) or openpyxl (.xlsx), as the peer of the C++
benchmark: the first sheet of every .xls and .xlsx file of FOLDER in name order, rows from 6, cells A, G, J, K, L, M; merged by trimmed keyword in
the order first met; sums; the rate recomputed (2 decimals) for keywords met more than once.
Prints the seconds it took and the number of keywords.
usage: merge_reports.py FOLDER"""
import os
import sys
import time

import pandas
import xlrd

folder = sys.argv[1]
started = time.perf_counter()
names = sorted(name for name in os.listdir(folder) if name.lower().endswith((".xls", ".xlsx")))
frames = []
for name in names:
    if name.lower().endswith(".xlsx"):
        sheet = pandas.read_excel(os.path.join(folder, name), sheet_name=0, header=None, engine="openpyxl",
                                  dtype=object)
        sheet = sheet.iloc[5:].reindex(columns=range(13))
        frames.append(pandas.DataFrame({"keyword": sheet[0].fillna(""), "visitors": sheet[6], "buyers": sheet[9],
                                        "items": sheet[10], "amount": sheet[11], "rate": sheet[12]}))
        continue
    # xlrd reads the sheet (pandas' own xlrd engine wants a newer xlrd than Debian's), pandas merges.
    sheet = xlrd.open_workbook(os.path.join(folder, name)).sheet_by_index(0)
    columns = [sheet.col_values(c, start_rowx=5) if c < sheet.ncols else [""] * max(0, sheet.nrows - 5)
               for c in (0, 6, 9, 10, 11, 12)]
    frames.append(pandas.DataFrame(dict(zip(["keyword", "visitors", "buyers", "items", "amount", "rate"], columns))))
rows = pandas.concat(frames, ignore_index=True)
rows["key"] = rows["keyword"].astype(str).str.strip(" \u3000")
for column in ["visitors", "buyers", "items", "amount"]:
    rows[column] = pandas.to_numeric(rows[column], errors="coerce").fillna(0)
grouped = rows.groupby("key", sort=False)
merged = grouped.agg(keyword=("keyword", "first"), visitors=("visitors", "sum"), buyers=("buyers", "sum"),
                     items=("items", "sum"), amount=("amount", "sum"), rate=("rate", "first"),
                     times=("keyword", "size"))
again = merged["times"] > 1
merged.loc[again, "rate"] = (merged.loc[again, "buyers"] / merged.loc[again, "visitors"].where(merged.loc[again, "visitors"] != 0) * 100).round(2).fillna(0)
elapsed = time.perf_counter() - started
print("%.3f seconds, %d keywords" % (elapsed, len(merged)))
