"""Turns what callers pass into what the library takes: C-contiguous singles,
one series or a panel of them, and whole-number periods at the tool's floors."""
from __future__ import annotations

import numbers
import os
import sys
import warnings
from typing import TYPE_CHECKING, Any, Optional, Tuple

import numpy as np

from ._warning import TavrelWarning

if TYPE_CHECKING:
    from types import FrameType

    from numpy.typing import NDArray

LARGEST_INT32 = 2**31 - 1
FIRST_WRITTEN = 4
# Below these the recursions' coefficients leave (0, 1]: nothing is smoothed.
PERIOD_FLOORS = {"period": 4, "hp_period": 3}
_REAL_KINDS = "fiu"


def checked_period(value: Any, name: str) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"tavrel: {name} must be a whole number, not {type(value).__name__} {value!r}")
    period = int(value)
    floor = PERIOD_FLOORS[name]
    if period < floor:
        raise ValueError(f"tavrel: {name} must be at least {floor}, not {period}: below {floor} "
                         "the recursions' coefficients leave (0, 1] and nothing is smoothed")
    if period > LARGEST_INT32:
        raise ValueError(f"tavrel: {name} must be at most {LARGEST_INT32}, not {period}")
    return period


NAN_POLICIES = ("raise", "propagate", "omit")


def checked_nan_policy(nan_policy: Any) -> str:
    """What a NaN inside a series does: an error ('raise'), carried on as
    the library does ('propagate'), or its row left out ('omit')."""
    if nan_policy not in NAN_POLICIES:
        raise ValueError(f"tavrel: nan_policy must be 'raise', 'propagate' or 'omit', not "
                         f"{nan_policy!r}")
    return str(nan_policy)


def _is_instance_of(value: Any, module: str, class_name: str) -> bool:
    loaded = sys.modules.get(module)
    return loaded is not None and isinstance(value, getattr(loaded, class_name))


def is_pandas_frame(value: Any) -> bool:
    return _is_instance_of(value, "pandas", "DataFrame")


def is_dask_frame(value: Any) -> bool:
    return _is_instance_of(value, "dask.dataframe", "DataFrame")


def _reject_lazy(prices: Any) -> None:
    if is_dask_frame(prices):
        raise TypeError("tavrel: a Dask DataFrame is not computed yet: use "
                        "tavrel.indicators(frame, column='Close')")
    if _is_instance_of(prices, "dask.dataframe", "Series"):
        raise TypeError("tavrel: a Dask Series is not computed yet: use "
                        "tavrel.indicators on its Dask DataFrame")


def _first_object(values: Any) -> Any:
    flat = np.asarray(values, dtype=object).ravel()
    return flat[0] if flat.size else None


def _not_real(dtype: Any, values: Any = None, where: str = "prices") -> TypeError:
    kind = getattr(dtype, "kind", "")
    name = str(dtype)
    if name == "category":
        what = "categories (category): if they hold numbers, .astype(float) first"
    elif name.startswith("string"):
        what = f"strings ({name}): pandas.to_numeric reads numbers from them"
    elif kind == "O" and isinstance(_first_object(values), (str, bytes)):
        what = "strings (object): pandas.to_numeric reads numbers from them"
    elif kind == "O":
        # An empty Dask meta has no values to tell strings from numbers.
        what = ("objects (object): .astype(float) first if they are numbers, "
                "pandas.to_numeric if they are strings")
    else:
        what = {"b": "booleans", "c": "complex numbers", "M": "datetimes", "m": "timedeltas",
                "U": "strings", "S": "bytes", "O": "Python objects"}.get(kind, "")
        what = f"{what} ({dtype})" if what else name
    return TypeError(f"tavrel: {where} must be real numbers, not {what}")


def _extension_values(array: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    """A pandas array's numbers and, for nullable dtypes, where they are NA."""
    import pandas as pd  # type: ignore[import]

    dtype = array.dtype
    if isinstance(dtype, np.dtype):
        return np.asarray(array), None
    if pd.api.types.is_bool_dtype(dtype) or not pd.api.types.is_numeric_dtype(dtype):
        raise _not_real(dtype, array)
    numpy_dtype = getattr(dtype, "numpy_dtype", None)
    if numpy_dtype is None:
        return np.asarray(array), None
    missing = np.asarray(pd.isna(array))
    return (array.to_numpy(dtype=numpy_dtype, na_value=0),
            missing if missing.any() else None)


def _pandas_values(series: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    if isinstance(series.dtype, np.dtype):
        return series.to_numpy(), None
    return _extension_values(series.array)


def warn_from_caller(message: str) -> None:
    """A TavrelWarning attributed to the first caller outside the package."""
    package = os.path.dirname(os.path.abspath(__file__))
    level = 2
    frame: Optional[FrameType] = sys._getframe(1)
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) \
            == package:
        level, frame = level + 1, frame.f_back
    warnings.warn(message, TavrelWarning, stacklevel=level)


def position_name(index: Any, position: int, name: str = "prices") -> str:
    if index is None:
        return f"{name}[{position}]"
    return f"{name}[{position}] (label {index[position]!r})"


def _doubles_to_singles(doubles: NDArray[Any], threads: int) -> Tuple[NDArray[Any], int]:
    """float64, C-contiguous, rounded by the batch entry (without the GIL, in
    threads' parts), and the first position that overflowed (else -1)."""
    from concurrent.futures import ThreadPoolExecutor

    from ._library import batch_doubles_to_singles

    singles = np.empty(doubles.shape, dtype=np.float32)
    count = doubles.size
    cuts = [count * part // threads for part in range(threads + 1)]

    def part(number: int) -> int:
        first, stop = cuts[number], cuts[number + 1]
        bad = int(batch_doubles_to_singles(doubles.ctypes.data + 8 * first, stop - first,
                                           singles.ctypes.data + 4 * first))
        return -1 if bad < 0 else first + bad

    if threads == 1 or count < threads:
        overflowed = [part(number) for number in range(len(cuts) - 1)]
    else:
        with ThreadPoolExecutor(max_workers=threads) as pool:
            overflowed = list(pool.map(part, range(threads)))
    return singles, next((bad for bad in overflowed if bad >= 0), -1)


def _rounded_to_singles(numbers: NDArray[Any], where: Any, threads: int = 1) -> NDArray[Any]:
    """C-contiguous singles; where(flat position) names an entry in errors."""
    if numbers.dtype == np.float32 and numbers.dtype.isnative and numbers.flags.c_contiguous \
            and numbers.flags.aligned:
        return numbers
    if numbers.dtype == np.float64 and numbers.dtype.isnative and numbers.flags.c_contiguous \
            and numbers.flags.aligned:
        singles, position = _doubles_to_singles(numbers, threads)
        if position >= 0:
            raise _too_large(where(position), numbers.ravel()[position])
        return singles
    with np.errstate(over="ignore"):
        singles = np.ascontiguousarray(numbers, dtype=np.float32)
    if numbers.dtype.kind == "f" and numbers.dtype.itemsize > 4:
        overflowed = np.isinf(singles)
        if overflowed.any():
            finite_source = np.flatnonzero(overflowed & np.isfinite(np.asarray(numbers)))
            if finite_source.size:
                position = int(finite_source[0])
                raise _too_large(where(position), np.asarray(numbers).ravel()[position])
    return singles


def _too_large(where: str, value: Any) -> ValueError:
    return ValueError(f"tavrel: {where} = {value!r} is too large for a single (beyond "
                      "3.4028235e38)")


def _numbers_and_missing(prices: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]], Any]:
    """The array behind prices, where it is missing (NA, a masked entry) and
    its pandas index (else None)."""
    if _is_instance_of(prices, "pandas", "Series"):
        numbers, missing = _pandas_values(prices)
        return numbers, missing, prices.index
    if isinstance(prices, np.ma.MaskedArray):
        mask = np.asarray(prices.mask, dtype=bool)
        mask = np.broadcast_to(mask, prices.shape) if mask.shape != prices.shape else mask
        return np.asarray(prices.data), (mask if mask.any() else None), None
    if _is_instance_of(prices, "pandas.api.extensions", "ExtensionArray"):
        numbers, missing = _extension_values(prices)
        return numbers, missing, None
    if isinstance(prices, np.ndarray):
        return prices, None, None
    return np.asarray(prices), None, None


def _with_missing(singles: NDArray[Any], numbers: NDArray[Any],
                  missing: Optional[NDArray[Any]]) -> NDArray[Any]:
    if missing is None:
        return singles
    singles = singles.copy() if np.shares_memory(singles, numbers) else singles
    singles[missing] = np.nan
    return singles


def as_singles(prices: Any, threads: int = 1) -> Tuple[NDArray[Any], Any]:
    """One series as C-contiguous float32 (no copy when it already is), and
    the pandas index when a Series came in (else None)."""
    _reject_lazy(prices)
    if is_pandas_frame(prices):
        raise ValueError("tavrel: one series expected, not a DataFrame (a column name that "
                         "appears twice?)")
    numbers, missing, index = _numbers_and_missing(prices)
    if numbers.dtype.kind not in _REAL_KINDS:
        raise _not_real(numbers.dtype, numbers)
    if numbers.ndim != 1:
        raise ValueError(f"tavrel: prices must be one series (1-D) or a panel (2-D, or a "
                         f"DataFrame), not of shape {numbers.shape}")
    if numbers.shape[0] > LARGEST_INT32:
        raise ValueError(f"tavrel: at most {LARGEST_INT32} samples fit one series, "
                         f"not {numbers.shape[0]}")
    singles = _rounded_to_singles(numbers, lambda position: position_name(index, position),
                                  threads)
    return _with_missing(singles, numbers, missing), index


def _frame_numbers(frame: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    """The frame's values as (rows, columns), and where they are missing.
    Columns of one numpy dtype come as they are; otherwise each column is
    rounded to singles from its own dtype (never through float64, which
    would round large integers twice)."""
    dtypes = list(frame.dtypes)
    if dtypes and all(dtype == dtypes[0] for dtype in dtypes) \
            and isinstance(dtypes[0], np.dtype) and dtypes[0].kind in _REAL_KINDS:
        return frame.to_numpy(), None
    singles = np.empty(frame.shape, dtype=np.float32, order="F")
    missing_all = np.zeros(frame.shape, dtype=bool, order="F")
    for number in range(frame.shape[1]):
        column = frame.iloc[:, number]
        where = f"column {frame.columns[number]!r}"
        try:
            values, missing = _pandas_values(column)
        except TypeError:
            raise _not_real(column.dtype, column.to_numpy(), where) from None
        if values.dtype.kind not in _REAL_KINDS:
            raise _not_real(values.dtype, values, where)
        singles[:, number] = _rounded_to_singles(
            values, lambda row: panel_position_name(frame, 0, number, row))
        if missing is not None:
            missing_all[:, number] = missing
    return singles, (missing_all if missing_all.any() else None)


def as_panel(prices: Any, axis: int, threads: int = 1) -> Tuple[NDArray[Any], Any, bool]:
    """A panel as C-contiguous float32, the frame when a DataFrame came in
    (else None), and whether the series are its columns: (samples, series)
    where the samples run across memory, else (series, samples). axis is
    the axis of the samples in prices."""
    _reject_lazy(prices)
    if axis not in (0, 1, -1, -2):
        raise ValueError(f"tavrel: axis must be 0 (each column a series) or 1 (each row "
                         f"a series), not {axis!r}")
    axis = axis % 2
    frame = prices if is_pandas_frame(prices) else None
    if frame is not None:
        numbers, missing = _frame_numbers(frame)
    else:
        numbers, missing, _ = _numbers_and_missing(prices)
        if numbers.dtype.kind not in _REAL_KINDS:
            raise _not_real(numbers.dtype, numbers)
    if numbers.ndim != 2:
        raise ValueError(f"tavrel: a panel is 2-D, not of shape {numbers.shape}")
    if numbers.shape[axis] > LARGEST_INT32:
        raise ValueError(f"tavrel: at most {LARGEST_INT32} samples fit one series, "
                         f"not {numbers.shape[axis]}")
    panel = numbers.T if axis == 0 else numbers

    def where(flat: int) -> str:
        series, sample = divmod(flat, panel.shape[1])
        return panel_position_name(frame, axis, series, sample)

    def where_transposed(flat: int) -> str:
        sample, series = divmod(flat, panel.shape[0])
        return panel_position_name(frame, axis, series, sample)

    panel_missing = None if missing is None else (missing.T if axis == 0 else missing)
    if panel.flags.c_contiguous or not panel.T.flags.c_contiguous:
        singles = _rounded_to_singles(panel, where, threads)
        return _with_missing(singles, panel, panel_missing), frame, False
    # Samples run across memory (a table of dates by symbols): rounded where
    # they lie, and computed so by the batch entry.
    singles = _rounded_to_singles(panel.T, where_transposed, threads)
    return (_with_missing(singles, panel.T, None if panel_missing is None else panel_missing.T),
            frame, True)


def panel_position_name(frame: Any, axis: int, series: int, sample: int) -> str:
    row, column = (sample, series) if axis == 0 else (series, sample)
    if frame is None:
        return f"prices[{row}, {column}]"
    return (f"prices[{row}, {column}] (row {frame.index[row]!r}, "
            f"column {frame.columns[column]!r})")


def result_series(out: Optional[NDArray[Any]], length: int) -> NDArray[Any]:
    """out, checked against the C contract, or a new array (the batch entry
    fills what the library does not write)."""
    if out is None:
        return np.empty(length, dtype=np.float32)
    if not isinstance(out, np.ndarray):
        raise TypeError(f"tavrel: out must be a numpy array of float32, not {type(out).__name__}")
    if out.dtype != np.float32 or not out.dtype.isnative:
        raise ValueError(f"tavrel: out must hold float32 in native byte order, not {out.dtype}")
    if out.shape != (length,):
        raise ValueError(f"tavrel: out must be one-dimensional with the input's length {length}, "
                         f"not of shape {out.shape}")
    if not out.flags.c_contiguous:
        raise ValueError("tavrel: out must be C-contiguous (not a strided view)")
    if not out.flags.writeable:
        raise ValueError("tavrel: out is read-only")
    return out
