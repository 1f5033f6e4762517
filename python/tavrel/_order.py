"""Time order: each series is computed oldest first, as the tool does. Its
dates are checked in one pass over all series: rising is taken as it is,
newest first is computed from the oldest row with every row kept in its
place, and anything else (a repeated date, rows out of order, a missing
date) is an error unless the rows are to be taken as they stand."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Callable, List, Tuple

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray

ORDERS = ("time", "file")
# Found by name, ignoring case, as the tool finds its date column.
DATE_NAMES = ("date", "datetime", "time", "timestamp")


def checked_order(order: Any) -> str:
    if order not in ORDERS:
        raise ValueError(f"tavrel: order must be 'time' (each series oldest first, by its "
                         f"dates) or 'file' (the rows as they stand), not {order!r}")
    return str(order)


def is_dates(values: Any) -> bool:
    kind = getattr(getattr(values, "dtype", None), "kind", "")
    return kind == "M" or str(getattr(values, "dtype", "")).startswith("datetime64")


def instants(values: Any, where: str) -> NDArray[Any]:
    """Dates as int64 nanoseconds (numbers as they are, for a column named
    by dates=); a missing one is an error."""
    import pandas as pd  # type: ignore[import]

    if is_dates(values):
        index = pd.DatetimeIndex(values)
        missing = np.asarray(index.isna())
        result = np.asarray(index.asi8, dtype=np.int64)
    else:
        dtype = getattr(values, "dtype", None)
        if getattr(dtype, "kind", "") not in "iuf":
            raise TypeError(f"tavrel: {where} holds {dtype}, not dates: parse it "
                            "(pd.to_datetime, read_csv(parse_dates=...)), name another "
                            "with dates=, or pass order='file' to take the rows as they stand")
        result = np.asarray(values)
        missing = np.asarray(pd.isna(values))
    if missing.any():
        raise ValueError(f"tavrel: {where} has no date in row {int(np.flatnonzero(missing)[0])}: "
                         "the rows' time order is unknown; fill it, or pass order='file' "
                         "to take the rows as they stand")
    return result


def newest_first(dates: NDArray[Any], offsets: NDArray[Any], lengths: NDArray[Any],
                 unordered: Callable[[int, int, bool], str]) -> NDArray[Any]:
    """Which series run newest first (each series' dates lie at offsets,
    lengths in dates); any series neither strictly rising nor strictly
    falling is a ValueError worded by unordered(series, position, repeated)."""
    count, total = lengths.shape[0], dates.shape[0]
    if total < 2:
        return np.zeros(count, dtype=bool)
    later, earlier = dates[1:], dates[:-1]
    # Rising everywhere (the usual case): one pass, the pairs across two
    # series left out.
    ends = offsets + lengths - 1
    across = ends[(lengths > 0) & (ends < total - 1)]
    out_of_order = later <= earlier
    out_of_order[across] = False
    if not out_of_order.any():
        return np.zeros(count, dtype=bool)
    # Series s compares the pairs offsets[s] .. offsets[s] + lengths[s] - 2:
    # prefix sums count its bad pairs, and never reach across into the next.
    first = offsets
    last = offsets + np.maximum(lengths - 1, 0)

    def pairs_in_series(bad_pairs: NDArray[Any]) -> NDArray[Any]:
        sums = np.zeros(total + 1, dtype=np.int64)  # an empty series may start at total
        np.cumsum(bad_pairs, out=sums[1:total])
        sums[total] = sums[total - 1]
        counted: NDArray[Any] = sums[last] - sums[first]
        return counted

    rising = pairs_in_series(later <= earlier) == 0
    falling: NDArray[Any] = (pairs_in_series(later >= earlier) == 0) & ~rising
    bad = np.flatnonzero(~rising & ~falling)
    if bad.size:
        series = int(bad[0])
        start = int(offsets[series])
        position, repeated = first_unordered(dates[start:start + int(lengths[series])])
        raise ValueError(unordered(series, position, repeated))
    return falling


def first_unordered(dates: NDArray[Any]) -> Tuple[int, bool]:
    """In dates that neither rise nor fall strictly: the first position that
    breaks the way the first step went, and whether it repeats a date."""
    steps = np.sign(np.diff(dates))
    opening = steps[0]
    wrong = steps == 0 if opening == 0 else (steps <= 0 if opening > 0 else steps >= 0)
    position = int(np.flatnonzero(wrong)[0]) + 1
    return position, bool(steps[position - 1] == 0)


def date_numbers(values: Any, where: str) -> NDArray[Any]:
    """instants as the batch entry compares them: int64, or float64 (exact
    for every float kind); unsigned 64-bit ones by rank."""
    numbers = instants(values, where)
    if numbers.dtype.kind == "f":
        return np.ascontiguousarray(numbers, dtype=np.float64)
    if numbers.dtype.kind == "u" and numbers.dtype.itemsize == 8:
        ranks: NDArray[Any] = np.unique(numbers, return_inverse=True)[1]
        return np.ascontiguousarray(ranks, dtype=np.int64)
    return np.ascontiguousarray(numbers, dtype=np.int64)


def unordered_message(what: str, label: Any, date: Any, previous: Any, repeated: bool) -> str:
    said = f"repeats the date {date}" if repeated else \
        f"has {date} after {previous}, out of time order"
    return (f"tavrel: {what} {said} (at label {label!r}): sort it by date, name the column "
            "that orders the rows with dates= (a timestamp beside a date of intraday bars), or "
            "pass order='file' to take the rows as they stand")


def found_dates(columns: List[Any], levels: List[Any], index: Any, dates: Any) -> Any:
    """What gives the rows' dates: ("column"|"level", name), ("index", None)
    for a DatetimeIndex, or None."""
    if dates is not None:
        if dates in columns:
            return ("column", dates)
        if dates in levels:
            return ("level", dates)
        raise KeyError(f"tavrel: dates names no column or index level: {dates!r} (its "
                       f"columns: {', '.join(map(str, columns))})")
    for names, kind in ((columns, "column"), (levels, "level")):
        for name in names:
            if isinstance(name, str) and name.lower() in DATE_NAMES:
                return (kind, name)
    if getattr(index, "nlevels", 1) == 1 and is_dates(index):
        return ("index", None)
    return None


def dates_of(frame: Any, source: Any) -> Any:
    kind, name = source
    if kind == "column":
        return frame[name].array
    if kind == "level":
        return frame.index.get_level_values(name)
    return frame.index


def source_name(source: Any) -> str:
    kind, name = source
    return "the index" if kind == "index" else f"{'column' if kind == 'column' else 'index level'} {name!r}"
