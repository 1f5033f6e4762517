#!/usr/bin/env python3
"""Latency of tavrel --stream: from a line written into its standard input to
its row read from its standard output, one line at a time, beside the same
round trip through cat (the pipes and the scheduler alone).
Usage: bench/stream_latency.py [TAVREL] [ROWS]"""
import os
import select
import statistics
import subprocess
import sys
import time

TOOL = sys.argv[1] if len(sys.argv) > 1 else "build/default/tavrel"
ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 5000


def lines(count):
    out = ["Date,Close\n"]
    for i in range(count):
        out.append(f"{time.strftime('%Y-%m-%d', time.gmtime(86400 * (5000 + i)))},{100 + (i * 37 % 23) * 0.25:.2f}\n")
    return out


def round_trips(command, text):
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    into, out = process.stdin.fileno(), process.stdout.fileno()

    def read_lines(count):
        got = b""
        while got.count(b"\n") < count:
            select.select([out], [], [])
            got += os.read(out, 65536)

    first = 16  # the lines tavrel reads before its first row
    os.write(into, "".join(text[:first]).encode())
    read_lines(first)
    times = []
    for line in text[first:]:
        data = line.encode()
        start = time.perf_counter_ns()
        os.write(into, data)
        read_lines(1)
        times.append(time.perf_counter_ns() - start)
    process.stdin.close()
    process.wait()
    return times


def describe(name, times):
    times = sorted(times)
    print(f"{name:>14}: median {statistics.median(times) / 1000:7.1f} us, p99 {times[len(times) * 99 // 100] / 1000:7.1f} us,"
          f" max {times[-1] / 1000:7.1f} us over {len(times)} rows")


text = lines(ROWS)
cat = round_trips(["cat"], text)  # cat's output is a pipe: it writes each read at once
tavrel = round_trips([TOOL, "--stream"], text)
describe("cat (floor)", cat)
describe("tavrel --stream", tavrel)
print(f"ratio of medians: {statistics.median(tavrel) / statistics.median(cat):.2f}")
