"""Many series through the library in one call of the package's batch entry,
which releases the GIL once for all of them.

The series lie one after another in one buffer of singles (offsets and
lengths say where). Each is computed over its span, from its first to its
last number; with fill, the entries the library does not write are NaN.
"""
from __future__ import annotations

from concurrent.futures import ThreadPoolExecutor
from typing import TYPE_CHECKING, Any, Callable, List, Optional, Sequence, Tuple

import numpy as np

if TYPE_CHECKING:
    from numpy.typing import NDArray

from ._library import (batch_columns, batch_one, batch_series, filter_address,
                       oscillator_address)
from ._arguments import FIRST_WRITTEN

NanError = Callable[[int, int], str]


def _address(array: Optional[NDArray[Any]]) -> Optional[int]:
    return None if array is None else int(array.ctypes.data)


def checked_threads(threads: Any) -> int:
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)) \
            or threads < 1:
        raise ValueError(f"tavrel: threads must be a whole number of at least 1, not {threads!r}")
    return int(threads)


LANE_GROUP = 8  # the series one vector of the batch entry carries at most


def series_parts(lengths: NDArray[Any], threads: int) -> List[Tuple[int, int]]:
    """Ranges of whole series, one per thread, of about as many samples each.
    A series is never split (its recursion runs from its first sample), and
    a part holds whole groups of LANE_GROUP series, which share vectors."""
    count = int(lengths.shape[0])
    if threads <= 1 or count <= LANE_GROUP:
        return [(0, count)]
    group_ends = np.cumsum(lengths)[LANE_GROUP - 1::LANE_GROUP]
    if count % LANE_GROUP:
        group_ends = np.append(group_ends, int(np.sum(lengths)))
    total = group_ends[-1]
    marks = np.searchsorted(group_ends, total * np.arange(1, threads) / threads, side="left") + 1
    bounds = [0] + sorted({min(int(mark) * LANE_GROUP, count) for mark in marks}) + [count]
    return [(first, stop) for first, stop in zip(bounds, bounds[1:]) if stop > first]


def in_parallel(calls: Sequence[Callable[[], int]]) -> List[int]:
    """Each call's result; ctypes releases the GIL for the batch entry's calls."""
    if len(calls) == 1:
        return [calls[0]()]
    with ThreadPoolExecutor(max_workers=len(calls)) as pool:
        futures = [pool.submit(call) for call in calls]
        return [future.result() for future in futures]


def first_bad(results: Sequence[int], positions: Sequence[NDArray[Any]],
              firsts: Sequence[int]) -> Tuple[int, int]:
    """The first series (of all parts) with a NaN inside its span, and its position; else -1."""
    for bad, position, first in zip(results, positions, firsts):
        if bad >= 0:
            return first + bad, int(position[0])
    return -1, -1


def run_series(singles: NDArray[Any], offsets: NDArray[Any], lengths: NDArray[Any], period: int,
               hp_period: int, smoothed: Optional[NDArray[Any]], swings: Optional[NDArray[Any]],
               *, carry_nan: bool, nan_error: NanError, fill: bool = True,
               mask_rows: int = FIRST_WRITTEN, threads: int = 1) -> None:
    """Writes smoothed and swings (either may be None: not computed), of
    singles' layout. A NaN inside a span is a ValueError worded by
    nan_error(series, position); without fill, nothing has been written then
    (fill is always on with more than one thread)."""
    assert offsets.shape == lengths.shape
    assert fill or threads == 1
    offsets = np.ascontiguousarray(offsets, dtype=np.int64)
    lengths = np.ascontiguousarray(lengths, dtype=np.int64)
    parts = series_parts(lengths, threads)
    positions = [np.zeros(1, dtype=np.int64) for _ in parts]

    def part(first: int, stop: int, position: NDArray[Any]) -> Callable[[], int]:
        return lambda: int(batch_series(
            filter_address, oscillator_address, period, hp_period, int(singles.ctypes.data),
            int(offsets.ctypes.data) + 8 * first, int(lengths.ctypes.data) + 8 * first,
            stop - first, int(carry_nan), int(fill), mask_rows, _address(smoothed),
            _address(swings), int(position.ctypes.data)))

    results = in_parallel([part(first, stop, position)
                           for (first, stop), position in zip(parts, positions)])
    bad, position = first_bad(results, positions, [first for first, _ in parts])
    if bad >= 0:
        raise _nan_inside(nan_error(bad, position))


def run_one(singles: NDArray[Any], period: int, hp_period: int,
            smoothed: Optional[NDArray[Any]], swings: Optional[NDArray[Any]], *,
            carry_nan: bool, fill: bool, nan_error: Callable[[int], str]) -> None:
    """run_series for one series, with fewer arguments to pass."""
    position = batch_one(filter_address, oscillator_address, period, hp_period,
                         singles.ctypes.data, singles.shape[0], carry_nan, fill,
                         None if smoothed is None else smoothed.ctypes.data,
                         None if swings is None else swings.ctypes.data)
    if position >= 0:
        raise _nan_inside(nan_error(int(position)))


COLUMN_BLOCK = 128  # the columns TavrelBatchColumns gathers at once


def run_columns(singles: NDArray[Any], period: int, hp_period: int,
                smoothed: Optional[NDArray[Any]], swings: Optional[NDArray[Any]], *,
                carry_nan: bool, nan_error: NanError, threads: int = 1) -> None:
    """run_series for a C-contiguous (samples, series) panel: each column a
    series, results in the same layout; threads take whole blocks of columns."""
    length, count = singles.shape
    parts = series_parts(np.full(count, length, dtype=np.int64), threads)
    positions = [np.zeros(1, dtype=np.int64) for _ in parts]

    def part(first: int, stop: int, position: NDArray[Any]) -> Callable[[], int]:
        def shifted(array: Optional[NDArray[Any]]) -> Optional[int]:
            return None if array is None else int(array.ctypes.data) + 4 * first

        def call() -> int:
            scratch = np.empty(3 * COLUMN_BLOCK * length, dtype=np.float32)
            return int(batch_columns(filter_address, oscillator_address, period, hp_period,
                                     shifted(singles), length, stop - first, count, carry_nan,
                                     FIRST_WRITTEN, shifted(smoothed), shifted(swings),
                                     scratch.ctypes.data, position.ctypes.data))
        return call

    results = in_parallel([part(first, stop, position)
                           for (first, stop), position in zip(parts, positions)])
    bad, position = first_bad(results, positions, [first for first, _ in parts])
    if bad >= 0:
        raise _nan_inside(nan_error(bad, position))


def _nan_inside(where: str) -> ValueError:
    return ValueError(f"tavrel: {where} is NaN inside the series (between its first and last "
                      "number): pass nan_policy='omit' to compute each series without its NaN "
                      "rows (they stay NaN in the result), or nan_policy='propagate' for the "
                      "library's behaviour (windows holding a NaN carry it on)")


def run_omitting(singles: NDArray[Any], offsets: NDArray[Any], lengths: NDArray[Any],
                 period: int, hp_period: int, smoothed: Optional[NDArray[Any]],
                 swings: Optional[NDArray[Any]], *, fill: bool = True,
                 mask_rows: int = FIRST_WRITTEN, threads: int = 1) -> None:
    """run_series with each series' NaN rows left out: the others are
    computed as one series, the NaN rows stay NaN (with fill; else they are
    not written). singles and the results are C-contiguous, of any shape."""
    singles = singles.reshape(-1)
    smoothed = None if smoothed is None else smoothed.reshape(-1)
    swings = None if swings is None else swings.reshape(-1)
    keep = ~np.isnan(singles)
    series_of = np.repeat(np.arange(lengths.shape[0]), lengths)
    kept_lengths = np.bincount(series_of[keep], minlength=lengths.shape[0]).astype(np.int64)
    kept_offsets = (np.cumsum(kept_lengths) - kept_lengths).astype(np.int64)
    kept = np.ascontiguousarray(singles[keep])
    targets = [None if target is None else np.ascontiguousarray(target[keep])
               for target in (smoothed, swings)]
    run_series(kept, kept_offsets, kept_lengths, period, hp_period, targets[0], targets[1],
               carry_nan=False, fill=fill, mask_rows=mask_rows, threads=threads,
               nan_error=lambda series, position: "")  # no NaN is left
    for target, values in zip((smoothed, swings), targets):
        if target is not None:
            if fill:
                target[~keep] = np.nan
            target[keep] = values


def run_policy(singles: NDArray[Any], offsets: NDArray[Any], lengths: NDArray[Any], period: int,
               hp_period: int, smoothed: Optional[NDArray[Any]], swings: Optional[NDArray[Any]],
               *, nan_policy: str, nan_error: NanError, fill: bool = True,
               mask_rows: int = FIRST_WRITTEN, threads: int = 1) -> None:
    """run_series under a nan_policy ('raise', 'propagate' or 'omit')."""
    if nan_policy == "omit":
        run_omitting(singles, offsets, lengths, period, hp_period, smoothed, swings, fill=fill,
                     mask_rows=mask_rows, threads=threads)
    else:
        run_series(singles, offsets, lengths, period, hp_period, smoothed, swings,
                   carry_nan=nan_policy == "propagate", nan_error=nan_error, fill=fill,
                   mask_rows=mask_rows, threads=threads)


def panel_layout(count: int, length: int) -> Tuple[NDArray[Any], NDArray[Any]]:
    """Offsets and lengths of count series of length samples, one after another."""
    return (np.arange(count, dtype=np.int64) * length, np.full(count, length, dtype=np.int64))
