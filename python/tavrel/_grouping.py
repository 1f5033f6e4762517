"""Rows into groups by their keys: each row's group, as codes the batch
entry reads (GroupRows.cpp), which gathers each group's rows into a series
of its own (in the frame's order) and puts the results back."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, List, NamedTuple, Optional, Tuple

import numpy as np

from ._library import batch_address_codes, batch_group_rows, batch_group_scatter

if TYPE_CHECKING:
    from numpy.typing import NDArray


class Groups(NamedTuple):
    """Each row's group: codes (None: every row in group 0), a negative code
    being a missing key, whose row goes to missing_group (none when that is
    negative); through mapping (code to group, negative: none) if given.
    lengths: each group's rows, when already counted."""
    codes: Optional[NDArray[Any]]
    mapping: Optional[NDArray[Any]]
    missing_group: int
    size: int  # how many groups
    lengths: Optional[NDArray[Any]] = None


class Layout(NamedTuple):
    """The grouped prices (group after group), each group's offset and
    length, and which groups were reversed (1: their dates fall)."""
    singles: NDArray[Any]
    offsets: NDArray[Any]
    lengths: NDArray[Any]
    backwards: NDArray[Any]


def _keys(frame: Any, by: List[Any]) -> List[Any]:
    """Each key as an array, indexed by row position."""
    return [frame[name].array if name in frame.columns
            else frame.index.get_level_values(name).array for name in by]


def _key_groups(key: Any, dropna: bool) -> Groups:
    """One key's groups: a categorical's own codes, without hashing."""
    import pandas as pd  # type: ignore[import]

    if isinstance(getattr(key, "dtype", None), pd.CategoricalDtype):
        codes = np.ascontiguousarray(key.codes)
        count = len(key.dtype.categories)
        return Groups(codes, None, -1, count) if dropna else Groups(codes, None, count, count + 1)
    if getattr(getattr(key, "dtype", None), "numpy_dtype", None) == object and len(key):
        return _object_groups(np.asarray(key), dropna)
    codes, uniques = pd.factorize(key, use_na_sentinel=dropna)
    return Groups(np.ascontiguousarray(codes, dtype=np.int64), None, -1, len(uniques))


def _object_groups(values: NDArray[Any], dropna: bool) -> Groups:
    """pd.factorize's codes of an object array, each distinct object hashed
    once: equal keys are mostly one object (read_csv shares them), so the
    rows are numbered (and counted) by the objects' addresses in the batch
    entry, and only the first row of each address is factorized by value
    (the mapping);
    when the objects are not shared (more than one address in 16 rows), the
    values are. Groups in the order of first appearance, as pd.factorize
    gives them."""
    import pandas as pd

    values = np.ascontiguousarray(values)
    by_address = np.empty(values.shape[0], dtype=np.int32)
    firsts = np.empty(values.shape[0], dtype=np.int64)
    rows = np.empty(values.shape[0], dtype=np.int64)
    most = min(max(4096, values.shape[0] // 16), 2**31 - 1)
    distinct = batch_address_codes(values.ctypes.data, values.shape[0], most,
                                   by_address.ctypes.data, firsts.ctypes.data, rows.ctypes.data)
    if distinct < 0:
        codes, uniques = pd.factorize(values, use_na_sentinel=dropna)
        return Groups(np.ascontiguousarray(codes, dtype=np.int64), None, -1, len(uniques))
    codes, uniques = pd.factorize(values[firsts[:distinct]], use_na_sentinel=dropna)
    mapping = np.ascontiguousarray(codes, dtype=np.int64)
    lengths = np.zeros(len(uniques), dtype=np.int64)
    grouped = mapping >= 0
    np.add.at(lengths, mapping[grouped], rows[:distinct][grouped])
    return Groups(by_address, mapping, -1, len(uniques), lengths)


def row_groups(groups: Groups, rows: int) -> NDArray[Any]:
    """Each row's group (-1: none), as an int64 array."""
    if groups.codes is None:
        return np.zeros(rows, dtype=np.int64)
    codes = groups.codes.astype(np.int64, copy=False)
    missing = codes < 0
    known = np.where(missing, 0, codes)
    found = known if groups.mapping is None else groups.mapping[known]
    result: NDArray[Any] = np.where(missing, groups.missing_group, found)
    return result


def group_codes(keys: List[Any], dropna: bool = True) -> Groups:
    """The rows' groups by their keys (some groups may have no rows). A row
    with a missing key has no group, or with dropna=False a group of its own."""
    import pandas as pd

    if len(keys) == 1:
        return _key_groups(keys[0], dropna)
    first = _key_groups(keys[0], dropna)
    codes, groups = row_groups(first, len(keys[0])), first.size
    missing = codes < 0
    for key in keys[1:]:
        next_key = _key_groups(key, dropna)
        key_codes, count = row_groups(next_key, len(key)), next_key.size
        missing |= key_codes < 0
        codes, combined = pd.factorize(codes * count + key_codes, use_na_sentinel=False)
        groups = len(combined)
    if missing.any():
        codes = np.where(missing, -1, codes)
    return Groups(np.ascontiguousarray(codes, dtype=np.int64), None, -1, groups)


def frame_groups(frame: Any, by: List[Any], dropna: bool = True) -> Tuple[Groups, List[Any]]:
    """The groups of frame's rows by the columns or index levels by (every
    row in one group without by), and the keys of the rows."""
    if not by:
        return Groups(None, None, -1, 1), []
    keys = _keys(frame, by)
    if len(frame) == 0:
        return Groups(np.zeros(0, dtype=np.int64), None, -1, 0), keys
    return group_codes(keys, dropna), keys


def _address(array: Optional[NDArray[Any]]) -> Optional[int]:
    return None if array is None else int(array.ctypes.data)


def _code_bytes(groups: Groups) -> int:
    return 0 if groups.codes is None else int(groups.codes.dtype.itemsize)


def grouped(groups: Groups, prices: NDArray[Any], dates: Optional[NDArray[Any]]
            ) -> Tuple[Layout, int, int]:
    """prices (singles, or doubles rounded to them here) gathered group by
    group, -1 and -1; with dates (int64 or float64, one a row) each group
    whose dates fall is reversed, and a group whose dates neither rise nor
    fall strictly is returned instead of the first -1. The second is the
    first row whose double is too large for a single (then nothing else is
    done)."""
    if prices.dtype != np.float64:
        prices = np.ascontiguousarray(prices, dtype=np.float32)
    rows = prices.shape[0]
    lengths = np.empty(groups.size, dtype=np.int64) if groups.lengths is None \
        else groups.lengths.copy()
    offsets = np.empty(groups.size, dtype=np.int64)
    backwards = np.zeros(groups.size, dtype=np.uint8)
    overflow = np.zeros(1, dtype=np.int64)
    # Room for every row; the rows without a group leave its end untouched.
    out = np.empty(rows, dtype=np.float32)
    kind = 0 if dates is None else (2 if dates.dtype == np.float64 else 1)
    bad = int(batch_group_rows(_address(groups.codes), _code_bytes(groups),
                               _address(groups.mapping), groups.missing_group, rows,
                               groups.size, prices.ctypes.data, prices.dtype.itemsize,
                               _address(dates), kind, out.ctypes.data, offsets.ctypes.data,
                               lengths.ctypes.data, int(groups.lengths is not None),
                               backwards.ctypes.data, overflow.ctypes.data))
    return Layout(out[:int(lengths.sum())], offsets, lengths, backwards), bad, int(overflow[0])


def scattered(groups: Groups, layout: Layout, smoothed: NDArray[Any], swings: NDArray[Any]
              ) -> Tuple[NDArray[Any], NDArray[Any]]:
    """The grouped results in the frame's rows (NaN in rows without a group)."""
    rows = groups.codes.shape[0] if groups.codes is not None else smoothed.shape[0]
    in_rows = (np.empty(rows, dtype=np.float32), np.empty(rows, dtype=np.float32))
    batch_group_scatter(_address(groups.codes), _code_bytes(groups), _address(groups.mapping),
                        groups.missing_group, rows, groups.size, layout.offsets.ctypes.data,
                        layout.lengths.ctypes.data,
                        layout.backwards.ctypes.data,
                        smoothed.ctypes.data, swings.ctypes.data, in_rows[0].ctypes.data,
                        in_rows[1].ctypes.data)
    return in_rows


def rows_of_group(groups: Groups, rows: int, group: int) -> NDArray[Any]:
    """The frame's rows of one group, in the frame's order."""
    found: NDArray[Any] = np.flatnonzero(row_groups(groups, rows) == group)
    return found


def group_name(keys: List[Any], row: int) -> str:
    key = tuple(values[row] for values in keys)
    return repr(key[0]) if len(key) == 1 else repr(key)
