"""Rows into groups by their keys: each row's group number, and the rows
in group order (each group's rows in the frame's order)."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, List, Tuple

import numpy as np

from ._library import batch_address_codes, batch_group_order

if TYPE_CHECKING:
    from numpy.typing import NDArray


def _keys(frame: Any, by: List[Any]) -> List[Any]:
    """Each key as an array, indexed by row position."""
    return [frame[name].array if name in frame.columns
            else frame.index.get_level_values(name).array for name in by]


def _key_codes(key: Any, dropna: bool) -> Tuple[NDArray[Any], int]:
    """A key's code for each row (-1: missing, with dropna) and how many
    codes there are; a categorical's own codes, without hashing."""
    import pandas as pd  # type: ignore[import]

    if isinstance(getattr(key, "dtype", None), pd.CategoricalDtype):
        codes = np.asarray(key.codes, dtype=np.int64)
        count = len(key.dtype.categories)
        if not dropna and (codes < 0).any():
            codes, count = np.where(codes < 0, count, codes), count + 1
        return codes, count
    if getattr(getattr(key, "dtype", None), "numpy_dtype", None) == object and len(key):
        return _object_codes(np.asarray(key), dropna)
    codes, uniques = pd.factorize(key, use_na_sentinel=dropna)
    return codes.astype(np.int64, copy=False), len(uniques)


def _object_codes(values: NDArray[Any], dropna: bool) -> Tuple[NDArray[Any], int]:
    """pd.factorize's codes of an object array, each distinct object hashed
    once: equal keys are mostly one object (read_csv shares them), so the
    rows are numbered by the objects' addresses in the batch entry, and only
    the first row of each address is factorized by value; when the objects
    are not shared (more than one address in 16 rows), the values are. Codes
    in the order of first appearance, as pd.factorize gives them."""
    import pandas as pd

    values = np.ascontiguousarray(values)
    by_address = np.empty(values.shape[0], dtype=np.int64)
    firsts = np.empty(values.shape[0], dtype=np.int64)
    distinct = batch_address_codes(values.ctypes.data, values.shape[0],
                                   max(4096, values.shape[0] // 16), by_address.ctypes.data,
                                   firsts.ctypes.data)
    if distinct < 0:
        codes, uniques = pd.factorize(values, use_na_sentinel=dropna)
        return codes.astype(np.int64, copy=False), len(uniques)
    codes, uniques = pd.factorize(values[firsts[:distinct]], use_na_sentinel=dropna)
    return codes.astype(np.int64, copy=False)[by_address], len(uniques)


def group_codes(keys: List[Any], dropna: bool = True) -> Tuple[NDArray[Any], int]:
    """Each row's group number and the number of groups (some may have no
    rows). A row with a missing key is -1 (no group), or with dropna=False
    in a group of its own."""
    import pandas as pd

    codes, groups = _key_codes(keys[0], dropna)
    missing = codes < 0
    for key in keys[1:]:
        key_codes, count = _key_codes(key, dropna)
        missing |= key_codes < 0
        codes, combined = pd.factorize(codes * count + key_codes, use_na_sentinel=False)
        groups = len(combined)
    if len(keys) > 1 and missing.any():
        codes = np.where(missing, -1, codes)
    return codes.astype(np.int64, copy=False), groups


def group_layout(frame: Any, by: List[Any], dropna: bool = True
                 ) -> Tuple[NDArray[Any], NDArray[Any], List[Any]]:
    """The rows in group order (each group's rows in the frame's order;
    rows without a group left out), each group's length, and the keys
    (columns or index levels) of the rows."""
    if not by:
        return np.arange(len(frame)), np.array([len(frame)], dtype=np.int64), []
    keys = _keys(frame, by)
    if len(frame) == 0:
        return np.zeros(0, dtype=np.int64), np.zeros(0, dtype=np.int64), keys
    codes, groups = group_codes(keys, dropna)
    grouped = np.flatnonzero(codes >= 0) if (codes < 0).any() else None
    if grouped is not None:
        codes = np.ascontiguousarray(codes[grouped])
    rows = np.empty(codes.shape[0], dtype=np.int64)
    lengths = np.empty(groups, dtype=np.int64)
    starts = np.empty(groups, dtype=np.int64)
    if codes.shape[0]:
        batch_group_order(codes.ctypes.data, codes.shape[0], groups, rows.ctypes.data,
                          lengths.ctypes.data, starts.ctypes.data)
    return (rows if grouped is None else grouped[rows]), lengths, keys


def group_name(keys: List[Any], row: int) -> str:
    key = tuple(values[row] for values in keys)
    return repr(key[0]) if len(key) == 1 else repr(key)
