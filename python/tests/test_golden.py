"""The golden cases every build and binding reproduces, through the package."""
import numpy as np
import pytest

import tavrel
from tavrel._routines import filter_singles, oscillator_singles
from conftest import SOURCE_ROOT

CANONICAL_NAN = 0x7FC00000
# The offset basis of the data file's writer (tests/golden/GoldenCases.h):
# 1469598103934665603, which is not FNV's published 14695981039346656037.
OFFSET_BASIS = 1469598103934665603
FNV_PRIME = 0x100000001B3


def fnv1a64(entries):
    words = np.where(np.isnan(entries), np.uint32(CANONICAL_NAN), entries.view(np.uint32))
    digest = OFFSET_BASIS
    for byte in words.astype("<u4").tobytes():
        digest = ((digest ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return digest


def read_cases():
    series, cases = {}, []
    with open(SOURCE_ROOT / "tests" / "golden" / "cases.txt", encoding="ascii") as lines:
        for line in lines:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            if fields[0] == "series":
                series[fields[1]] = np.array([int(word, 16) for word in fields[2:]],
                                             dtype=np.uint32).view(np.float32)
            else:
                routine, name, period, hp_period, digest = fields[1:]
                cases.append((routine, name, int(period), int(hp_period), int(digest, 16)))
    return [(routine, series[name], period, hp_period, digest,
             f"{routine} {name} p{period}" + (f"/{hp_period}" if routine == "oscillator" else ""))
            for routine, name, period, hp_period, digest in cases]


CASES = read_cases()


def result_of(routine, singles, period, hp_period):
    """Periods the package accepts go through its API; the library's zero and
    negative periods, which the package refuses, through its binding."""
    if routine == "filter":
        if period >= 1:
            return tavrel.filter(singles, period)
        result = np.full(len(singles), np.nan, dtype=np.float32)
        filter_singles(singles, period, result)
        return result
    if period >= 1 and hp_period >= 1:
        return tavrel.oscillator(singles, period, hp_period)
    result = np.full(len(singles), np.nan, dtype=np.float32)
    oscillator_singles(singles, period, hp_period, result)
    return result


def test_the_data_file_has_cases_of_both_routines():
    assert {case[0] for case in CASES} == {"filter", "oscillator"}
    assert len(CASES) > 100


@pytest.mark.parametrize("routine, singles, period, hp_period, digest, name", CASES,
                         ids=[case[-1] for case in CASES])
def test_golden_digest(routine, singles, period, hp_period, digest, name):
    result = result_of(routine, singles, period, hp_period)
    assert np.isnan(result[:4]).all()
    assert f"{fnv1a64(result[4:]):016x}" == f"{digest:016x}", name
