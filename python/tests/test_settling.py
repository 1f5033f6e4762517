"""The numbers of the contract the package restates, against the shared data
file of them, the periods every entry takes, and the warm-up mask that uses
the settling span."""
import numpy as np
import pandas as pd
import pytest

import tavrel
from conftest import SOURCE_ROOT


def constants():
    records = []
    with open(SOURCE_ROOT / "tests" / "golden" / "constants.txt", encoding="ascii") as lines:
        for line in lines:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                records.append((fields[0], [int(field) for field in fields[1:]]))
    return records


RECORDS = constants()
SPANS = [values for name, values in RECORDS if name == "settling-span"]


def test_the_first_written_index_is_the_files():
    assert [values for name, values in RECORDS if name == "first-written"] == [[4]]
    assert tavrel.FIRST_WRITTEN == 4
    assert np.isnan(tavrel.filter(np.ones(9))[:4]).all()
    assert not np.isnan(tavrel.filter(np.ones(9))[4])


@pytest.mark.parametrize("period, hp_period, rows", SPANS, ids=[str(span) for span in SPANS])
def test_settling_span_is_the_files(period, hp_period, rows):
    assert tavrel.settling_span(period=period, hp_period=hp_period) == rows
    assert tavrel.settling_span(period, hp_period) == rows


def only(kind):
    [[value]] = [values for name, values in RECORDS if name == kind]
    return value


SMALLEST, SMALLEST_HP, LARGEST = only("smallest-period"), only("smallest-hp-period"), only("largest-period")
ENTRIES = {
    "filter": lambda period, hp_period: tavrel.filter(np.ones(8), period),
    "oscillator": lambda period, hp_period: tavrel.oscillator(np.ones(8), period, hp_period),
    "settling_span": tavrel.settling_span,
}


@pytest.mark.parametrize("entry", ENTRIES)
def test_every_entry_takes_the_files_periods_and_refuses_the_rest(entry):
    call = ENTRIES[entry]
    call(SMALLEST, SMALLEST_HP)
    call(LARGEST, LARGEST)
    refused = [(SMALLEST - 1, SMALLEST_HP, "period"), (LARGEST + 1, SMALLEST_HP, "period")]
    if entry != "filter":
        refused += [(SMALLEST, SMALLEST_HP - 1, "hp_period"), (SMALLEST, LARGEST + 1, "hp_period")]
    for period, hp_period, name in refused:
        with pytest.raises(ValueError, match=f"tavrel: {name} must be at"):
            call(period, hp_period)


def test_settling_span_defaults_and_types():
    assert tavrel.settling_span() == 4 + 3 * 48
    with pytest.raises(TypeError, match="hp_period must be a whole number"):
        tavrel.settling_span(10, 4.5)


def test_warmup_nan_masks_the_settling_span_of_each_group():
    bars = pd.DataFrame({"Symbol": ["A"] * 30 + ["B"] * 30,
                         "Close": np.r_[np.full(5, np.nan), np.full(25, 10.0), np.full(30, 20.0)]})
    kept = tavrel.indicators(bars, by="Symbol", period=4, hp_period=5)
    masked = tavrel.indicators(bars, by="Symbol", period=4, hp_period=5, warmup="nan")
    span = tavrel.settling_span(4, 5)
    assert span == 19
    for result, hidden in [(kept, 4), (masked, span)]:
        for name, start in [("A", 5), ("B", 30)]:
            values = result["oscillator"].to_numpy()[start:start + 25]
            assert np.isnan(values[:hidden]).all() and not np.isnan(values[hidden:]).any(), name
    shown = masked["filter"].notna()
    assert (masked["filter"][shown] == kept["filter"][shown]).all()
    with pytest.raises(ValueError, match="warmup must be 'keep' or 'nan', not 'drop'"):
        tavrel.indicators(bars, warmup="drop")
