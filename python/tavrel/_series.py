"""Turns what callers pass into what the library takes: C-contiguous singles
and whole-number periods of the C int range."""
import numbers
import sys
from typing import Any, Optional, Tuple

import numpy as np

LARGEST_INT32 = 2**31 - 1
WARM_UP = 4
_REAL_KINDS = "fiu"


def checked_period(value: Any, name: str) -> int:
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Integral):
        raise TypeError(f"tavrel: {name} must be a whole number, not {type(value).__name__} {value!r}")
    period = int(value)
    if not 1 <= period <= LARGEST_INT32:
        raise ValueError(f"tavrel: {name} must lie between 1 and {LARGEST_INT32}, not {period}")
    return period


def _is_instance_of(value: Any, module: str, class_name: str) -> bool:
    loaded = sys.modules.get(module)
    return loaded is not None and isinstance(value, getattr(loaded, class_name))


def is_pandas_frame(value: Any) -> bool:
    return _is_instance_of(value, "pandas", "DataFrame")


def is_dask_frame(value: Any) -> bool:
    return _is_instance_of(value, "dask.dataframe", "DataFrame")


def _reject_containers(prices: Any) -> None:
    if is_pandas_frame(prices) or is_dask_frame(prices):
        raise TypeError("tavrel: a DataFrame holds many columns: pass one column, e.g. "
                        "frame['Close'], or use tavrel.indicators(frame, column='Close')")
    if _is_instance_of(prices, "dask.dataframe", "Series"):
        raise TypeError("tavrel: a Dask Series is not computed yet: use "
                        "tavrel.indicators on its Dask DataFrame")


def _not_real(dtype: Any) -> TypeError:
    what = {"b": "booleans", "c": "complex numbers", "M": "datetimes", "m": "timedeltas",
            "U": "strings", "S": "bytes", "O": "Python objects"}.get(getattr(dtype, "kind", ""))
    shown = f"{what} ({dtype})" if what else str(dtype)
    return TypeError(f"tavrel: prices must be real numbers, not {shown}")


def _pandas_values(series: Any) -> Tuple[np.ndarray, Optional[np.ndarray]]:
    """The Series' numbers and, for nullable dtypes, where they are NA."""
    import pandas as pd

    dtype = series.dtype
    if isinstance(dtype, np.dtype):
        return series.to_numpy(), None
    if pd.api.types.is_bool_dtype(dtype) or not pd.api.types.is_numeric_dtype(dtype):
        raise _not_real(dtype)
    numpy_dtype = getattr(dtype, "numpy_dtype", None)
    if numpy_dtype is None:
        return np.asarray(series.array), None
    missing = series.isna().to_numpy()
    return series.to_numpy(dtype=numpy_dtype, na_value=0), (missing if missing.any() else None)


def _position_name(index: Any, position: int) -> str:
    if index is None:
        return f"prices[{position}]"
    return f"prices[{position}] (label {index[position]!r})"


def _rounded_to_singles(numbers: np.ndarray, index: Any) -> np.ndarray:
    if numbers.dtype == np.float32 and numbers.dtype.isnative and numbers.flags.c_contiguous \
            and numbers.flags.aligned:
        return numbers
    with np.errstate(over="ignore"):
        singles = np.ascontiguousarray(numbers, dtype=np.float32)
    if numbers.dtype.kind == "f" and numbers.dtype.itemsize > 4:
        overflowed = np.isinf(singles)
        if overflowed.any():
            finite_source = np.flatnonzero(overflowed & np.isfinite(numbers))
            if finite_source.size:
                position = int(finite_source[0])
                raise ValueError(f"tavrel: {_position_name(index, position)} = "
                                 f"{numbers[position]!r} is too large for a single "
                                 "(beyond 3.4028235e38)")
    return singles


def as_singles(prices: Any) -> Tuple[np.ndarray, Any]:
    """The prices as C-contiguous float32 (no copy when they already are),
    and the pandas index when a Series came in (else None)."""
    _reject_containers(prices)
    index, missing = None, None
    if _is_instance_of(prices, "pandas", "Series"):
        index = prices.index
        numbers, missing = _pandas_values(prices)
    elif isinstance(prices, np.ndarray):
        numbers = prices
    else:
        numbers = np.asarray(prices)
    if numbers.dtype.kind not in _REAL_KINDS:
        raise _not_real(numbers.dtype)
    if numbers.ndim != 1:
        raise ValueError(f"tavrel: prices must be one-dimensional (one series), "
                         f"not of shape {numbers.shape}")
    if numbers.shape[0] > LARGEST_INT32:
        raise ValueError(f"tavrel: at most {LARGEST_INT32} samples fit one call, "
                         f"not {numbers.shape[0]}")
    singles = _rounded_to_singles(numbers, index)
    if missing is not None:
        singles = singles.copy() if singles is numbers else singles
        singles[missing] = np.nan
    return singles, index


def result_series(out: Optional[np.ndarray], length: int) -> np.ndarray:
    """out, checked against the C contract, or a new array with NaN warm-up."""
    if out is None:
        result = np.empty(length, dtype=np.float32)
        result[:WARM_UP] = np.nan
        return result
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
