#!/usr/bin/python3
"""Order statistics with pandas, as the peer of the C++ benchmark: the GBK order export read with
read_csv (quoted fields, ="..." order numbers), the count and the sum of the paid amount (the ninth
field, as the program reads it) per 订单状态 (the eleventh) for the five
statuses. Prints the seconds it took and the number of orders; run it under /usr/bin/time for its peak
memory.
usage: order_stats_pandas.py FILE"""
import sys
import time

import pandas

started = time.perf_counter()
frame = pandas.read_csv(sys.argv[1], encoding="gbk", usecols=[0, 1, 8, 10], dtype=str)
frame.columns = ["order", "buyer", "amount", "status"]
frame["amount"] = pandas.to_numeric(frame["amount"], errors="coerce").fillna(0)
statuses = ["卖家已发货", "买家已付款", "交易关闭", "交易成功", "等待买家付款"]
groups = frame[frame["status"].isin(statuses)].groupby("status")["amount"].agg(["count", "sum"])
print(f"{time.perf_counter() - started:.3f} seconds, {len(frame)} orders")
print(groups.to_string())
