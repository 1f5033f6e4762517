"""tavrel --stream and --follow: the same bytes as the batch run, each row out
before the next line is written, rows out of time order, signals, a growing
file. Usage: test_streaming.py TAVREL CASES_DIR"""
import gzip
import os
import select
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

# A cross build's tool runs under its launcher (Wine), which takes the runs that need no signal.
LAUNCHER = os.environ.get("TAVREL_TOOL_LAUNCHER", "").split()
TOOL = sys.argv[1]
CASES = sys.argv[2]
UNDER_LAUNCHER = ["Streaming.test_follow_stops_on_a_file_truncated_or_replaced",
                  "Streaming.test_follow_prints_the_file_then_each_row_appended",
                  "Streaming.test_output_file_takes_each_row_before_the_next_line_is_written",
                  "Streaming.test_a_run_refused_before_its_first_row_leaves_the_output_file_as_it_was"]
WAIT = 20.0  # seconds a row may take before the test gives up: generous, never a speed check

# Inputs of the case folders whose rows come oldest first, with the options they need.
SAME_AS_BATCH = [
    ("dialects/mixed-line-ends/mixed-ends.csv", []),
    ("dialects/quoted-bom-crlf/quoted-bom-crlf.csv", []),
    ("dialects/sep-line/sep-line.csv", []),
    ("dialects/european-semicolon-decimal-comma/european.csv", []),
    ("dialects/pipe/pipe.csv", []),
    ("header/title-and-comment-above/acme.csv", []),
    ("order/clock-change-repeated-hour/bars.csv", []),
    ("cells/euro-sign-decimal-comma/in.csv", []),
    ("decimal/comma-file-german-quoted-decimal-comma/in.csv", []),
    ("cells/apostrophe-groups/in.csv", []),
    ("sample/dax/eu-stock-markets.csv", ["--column", "DAX", "--period", "20"]),
    ("symbols/date-symbol-interleaved/in.csv", []),  # a state per symbol
    ("symbols/by-any-case/in.csv", []),
    ("symbols/pair-interleaved/pairs.csv", ["--by", "Pair"]),
    ("symbols/by-none-one-series/in.csv", ["--by", "none"]),
]

BAR_HEADER = "Date,Open,High,Low,Close\n"


def bars(count, start=0):
    """Daily bars, oldest first, a walk that crosses itself."""
    lines = []
    for i in range(start, start + count):
        day = time.strftime("%Y-%m-%d", time.gmtime(86400 * (19000 + i)))
        close = 100 + ((i * 37) % 23) * 0.25 - (i % 7) * 0.5
        lines.append(f"{day},{close:.2f},{close + 1:.2f},{close - 1:.2f},{close:.2f}\n")
    return lines


def batch(path, args=()):
    run = subprocess.run([*LAUNCHER, TOOL, *args, path], capture_output=True, timeout=60)
    assert run.returncode == 0, run.stderr
    return run.stdout


class Reader:
    """Standard output of a running tool, a line at a time, with a deadline."""

    def __init__(self, process):
        self.process = process
        self.buffer = b""
        self.got = b""

    def lines(self, count):
        """Waits for `count` more complete lines; returns them."""
        start = len(self.got)
        deadline = time.monotonic() + WAIT
        while self.got[start:].count(b"\n") < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(
                    f"no row within {WAIT} s; so far after the last wait: {self.got[start:]!r}")
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    raise AssertionError(f"output ended early: {self.got[start:]!r}")
                self.got += chunk
        return self.got[start:]

    def rest(self):
        self.got += self.process.stdout.read()
        return self.got


class Streaming(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def start(self, args, stdin=subprocess.PIPE):
        process = subprocess.Popen([*LAUNCHER, TOOL, *args], stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)

        def end():
            if process.poll() is None:
                process.kill()
            process.wait()
            for stream in (process.stdin, process.stdout, process.stderr):
                if stream:
                    stream.close()
        self.addCleanup(end)
        return process

    def test_same_bytes_as_the_batch(self):
        walk = self.write("walk.csv", BAR_HEADER + "".join(bars(3000)))
        for relative, args in SAME_AS_BATCH + [(walk, [])]:
            path = os.path.join(CASES, relative)
            with self.subTest(path=relative), open(path, "rb") as f:
                run = subprocess.run([TOOL, "--stream", *args], stdin=f, capture_output=True, timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, batch(path, args))

    def test_each_row_out_before_the_next_line_is_written(self):
        lines = [BAR_HEADER] + bars(60)
        expected = batch(self.write("all.csv", "".join(lines))).splitlines(keepends=True)
        process = self.start(["--stream"])
        out = Reader(process)
        first = 16  # the lines that decide the layout
        process.stdin.write("".join(lines[:first]).encode())
        process.stdin.flush()
        self.assertEqual(out.lines(first), b"".join(expected[:first]))
        for k in range(first, len(lines)):
            process.stdin.write(lines[k].encode())
            process.stdin.flush()
            self.assertEqual(out.lines(1), expected[k], f"line {k + 1}")
        process.stdin.close()
        self.assertEqual(process.wait(timeout=WAIT), 0)
        self.assertEqual(out.rest(), b"".join(expected))

    def test_the_layout_is_decided_once_the_lines_settle_it(self):
        titles = [f"Desk report, page {k}\n" for k in range(1, 19)]
        whole = [f"2024-03-{d:02};{100 + d}\n" for d in range(1, 26)]  # no cell shows the decimal mark
        shown = whole[:12] + ["2024-03-13;112.5\n"] + whole[13:]  # line 14 shows it
        cases = [  # the lines, and how many of them settle the layout: the header and 8 rows after it
            ("header first", [BAR_HEADER] + bars(30), 9, []),
            ("sep= line", ["sep=,\n", BAR_HEADER] + bars(30), 10, []),
            ("header on line 19", titles + [BAR_HEADER] + bars(30), 27, []),
            ("mark shown on line 14", ["Date;Close\n"] + shown, 14, []),
            ("no mark shown", ["Date;Close\n"] + whole, 16, []),  # as many lines as a cell may need
            ("no mark shown below a title", ["Desk report\n", "Date;Close\n"] + whole, 17, []),
        ]
        for name, lines, settle, args in cases:
            with self.subTest(name):
                expected = batch(self.write("all.csv", "".join(lines)), args).splitlines(keepends=True)
                process = self.start(["--stream", *args])
                out = Reader(process)
                for k in range(settle):  # a line a read, as a slow producer writes them
                    if k == settle - 1:  # nothing before the line that settles it
                        ready, _, _ = select.select([process.stdout], [], [], 0.3)
                        self.assertEqual(ready, [], f"output before line {settle}")
                    process.stdin.write(lines[k].encode())
                    process.stdin.flush()
                    time.sleep(0.002)
                self.assertEqual(out.lines(settle), b"".join(expected[:settle]))
                process.stdin.write("".join(lines[settle:]).encode())
                process.stdin.close()
                self.assertEqual(process.wait(timeout=WAIT), 0)
                self.assertEqual(out.rest(), b"".join(expected))

    def test_a_quote_left_open_among_the_first_lines_stops_the_run_while_the_input_is_open(self):
        process = self.start(["--stream"])
        process.stdin.write(("Date,Close\n\"2024-01-01,1.5\n" + "x,1\n" * 1100).encode())
        process.stdin.flush()
        self.assertEqual(process.wait(timeout=WAIT), 1)  # stdin still open: it did not wait for the end
        self.assertIn(b"<stdin>:2: a quoted field opened on this line is never closed", process.stderr.read())

    def test_output_file_takes_each_row_before_the_next_line_is_written(self):
        lines = [BAR_HEADER] + bars(40)
        expected = batch(self.write("all.csv", "".join(lines))).splitlines(keepends=True)
        target = os.path.join(self.dir, "rows.csv")
        process = self.start(["--stream", "-o", target])

        def written(count):
            want = b"".join(expected[:count])
            deadline = time.monotonic() + WAIT
            while time.monotonic() < deadline:
                if os.path.exists(target):
                    with open(target, "rb") as f:
                        got = f.read()
                    if len(got) >= len(want):
                        return got
                time.sleep(0.005)
            raise AssertionError(f"{target} has not {count} rows within {WAIT} s")
        process.stdin.write("".join(lines[:16]).encode())
        process.stdin.flush()
        self.assertEqual(written(16), b"".join(expected[:16]))
        for k in range(16, len(lines)):
            process.stdin.write(lines[k].encode())
            process.stdin.flush()
            self.assertEqual(written(k + 1), b"".join(expected[:k + 1]), f"line {k + 1}")
        process.stdin.close()
        self.assertEqual(process.wait(timeout=WAIT), 0)
        self.assertEqual(process.stdout.read(), b"")

    def test_a_run_refused_before_its_first_row_leaves_the_output_file_as_it_was(self):
        target = self.write("rows.csv", "kept\n")
        run = subprocess.run([*LAUNCHER, TOOL, "--stream", "-o", target, "--column", "Price"],
                             input=(BAR_HEADER + "".join(bars(20))).encode(), capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(b'no column "Price"', run.stderr)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"kept\n")

    @unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0, "making a device needs root")
    def test_a_row_the_output_file_cannot_take_fails_the_run(self):
        full = os.path.join(self.dir, "full")
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))  # a copy of /dev/full
        path = self.write("bars.csv", BAR_HEADER + "".join(bars(20)))
        with open(path, "rb") as f:
            run = subprocess.run([TOOL, "--stream", "-o", full], stdin=f, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, b"tavrel: cannot write %s: No space left on device\n" % full.encode())

    def test_gzip_unpacked_as_it_arrives(self):
        for relative, args in SAME_AS_BATCH[:3] + SAME_AS_BATCH[10:11]:
            path = os.path.join(CASES, relative)
            with self.subTest(path=relative), open(path, "rb") as f:
                packed = gzip.compress(f.read())
                run = subprocess.run([TOOL, "--stream", *args], input=packed, capture_output=True,
                                     timeout=60)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout, batch(path, args))
        # A writer that flushes its compressor after each line gets each row back before the next.
        lines = [BAR_HEADER] + bars(30)
        expected = batch(self.write("all.csv", "".join(lines))).splitlines(keepends=True)
        process = self.start(["--stream"])
        out = Reader(process)
        packer = zlib.compressobj(wbits=31)

        def send(text):
            process.stdin.write(packer.compress(text.encode()) + packer.flush(zlib.Z_SYNC_FLUSH))
            process.stdin.flush()
        send("".join(lines[:16]))
        self.assertEqual(out.lines(16), b"".join(expected[:16]))
        for k in range(16, len(lines)):
            send(lines[k])
            self.assertEqual(out.lines(1), expected[k], f"line {k + 1}")
        process.stdin.write(packer.flush())
        process.stdin.close()
        self.assertEqual(process.wait(timeout=WAIT), 0)
        self.assertEqual(out.rest(), b"".join(expected))

    def test_a_row_older_than_the_one_before_stops_the_run(self):
        one = [BAR_HEADER] + bars(30)
        one.insert(25, bars(1, start=3)[0])  # line 26: a day already past
        # Each symbol against its own rows: B's first day is before A's last.
        two = ["Date,Symbol,Close\n"] + [f"2024-01-{d:02},{s},{10 + d}.5\n"
                                         for d in range(1, 20) for s in "AB"]
        two.insert(31, "2024-01-14,B,99\n")  # line 32: older than B's 2024-01-15 on line 31
        for name, lines, line, words in (("one series", one, 26, b""), ("per symbol", two, 32, b' of "B"')):
            with self.subTest(name):
                path = self.write("older.csv", "".join(lines))
                with open(path, "rb") as f:
                    run = subprocess.run([TOOL, "--stream"], stdin=f, capture_output=True, timeout=60)
                self.assertEqual(run.returncode, 1)
                self.assertIn(b"<stdin>:%d: the row is older than the previous row%s (" % (line, words),
                              run.stderr)
                before = batch(self.write("before.csv", "".join(lines[:line - 1])))
                self.assertEqual(run.stdout, before)  # every row before it, none after

    def test_symbols_interleaved_across_days_are_each_in_order(self):
        lines = ["Date,Symbol,Close\n"]
        for d in range(1, 25):
            lines += [f"2024-02-{d:02},A,{20 + d % 7}.25\n", f"2024-01-{d:02},B,{30 - d % 5}.75\n"]
        path = self.write("days.csv", "".join(lines))
        with open(path, "rb") as f:
            run = subprocess.run([TOOL, "--stream"], stdin=f, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, batch(path))

    def test_a_signal_ends_the_run_with_every_row_before_it_written(self):
        lines = [BAR_HEADER] + bars(40)
        expected = batch(self.write("all.csv", "".join(lines))).splitlines(keepends=True)
        for number in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=number.name):
                process = self.start(["--stream"])
                out = Reader(process)
                process.stdin.write("".join(lines[:30]).encode())
                process.stdin.flush()
                out.lines(30)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=WAIT), -number)  # 128 + n, as the shell says it
                self.assertEqual(out.rest(), b"".join(expected[:30]))

    def test_follow_prints_the_file_then_each_row_appended(self):
        lines = [BAR_HEADER] + bars(50)
        path = self.write("live.csv", "".join(lines[:20]))
        expected = batch(self.write("all.csv", "".join(lines))).splitlines(keepends=True)
        process = self.start(["--follow", path], stdin=subprocess.DEVNULL)
        out = Reader(process)
        self.assertEqual(out.lines(20), b"".join(expected[:20]))
        for k in range(20, len(lines)):
            with open(path, "a", newline="") as f:
                f.write(lines[k][:5])  # a line written in two pieces comes out once complete
                f.flush()
                f.write(lines[k][5:])
            self.assertEqual(out.lines(1), expected[k], f"line {k + 1}")
        if LAUNCHER:  # Wine does not pass a signal on as Ctrl+C: the run ends on a truncation instead
            os.truncate(path, 0)
            self.assertEqual(process.wait(timeout=WAIT), 1)
        else:
            process.send_signal(signal.SIGINT)
            self.assertEqual(process.wait(timeout=WAIT), -signal.SIGINT)
        self.assertEqual(out.rest(), b"".join(expected))

    def test_follow_stops_on_a_file_truncated_or_replaced(self):
        lines = [BAR_HEADER] + bars(20)
        for change, message in (("truncate", b"was truncated"), ("replace", b"was replaced or removed")):
            with self.subTest(change=change):
                path = self.write("live.csv", "".join(lines))
                process = self.start(["--follow", path], stdin=subprocess.DEVNULL)
                Reader(process).lines(len(lines))
                if change == "truncate":
                    os.truncate(path, 10)
                else:
                    os.replace(self.write("new.csv", "".join(lines)), path)
                self.assertEqual(process.wait(timeout=WAIT), 1)
                self.assertIn(message, process.stderr.read())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (UNDER_LAUNCHER if LAUNCHER else []), verbosity=2)
