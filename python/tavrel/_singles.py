"""Numbers of any dtype rounded to C-contiguous singles, as the library
takes them, with where they are missing (NA, a masked entry)."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Optional, Tuple

import numpy as np

from ._kinds import is_instance_of

if TYPE_CHECKING:
    from numpy.typing import NDArray

REAL_KINDS = "fiu"


def _first_object(values: Any) -> Any:
    flat = np.asarray(values, dtype=object).ravel()
    return flat[0] if flat.size else None


def not_real(dtype: Any, values: Any = None, where: str = "prices") -> TypeError:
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


def extension_values(array: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    """A pandas array's numbers and, for nullable dtypes, where they are NA."""
    import pandas as pd  # type: ignore[import]

    dtype = array.dtype
    if isinstance(dtype, np.dtype):
        return np.asarray(array), None
    if pd.api.types.is_bool_dtype(dtype) or not pd.api.types.is_numeric_dtype(dtype):
        raise not_real(dtype, array)
    numpy_dtype = getattr(dtype, "numpy_dtype", None)
    if numpy_dtype is None:
        return np.asarray(array), None
    missing = np.asarray(pd.isna(array))
    return (array.to_numpy(dtype=numpy_dtype, na_value=0),
            missing if missing.any() else None)


def pandas_values(series: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    if isinstance(series.dtype, np.dtype):
        return series.to_numpy(), None
    return extension_values(series.array)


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


def rounded_to_singles(numbers: NDArray[Any], where: Any, threads: int = 1) -> NDArray[Any]:
    """C-contiguous singles; where(flat position) names an entry in errors."""
    if numbers.dtype == np.float32 and numbers.dtype.isnative and numbers.flags.c_contiguous \
            and numbers.flags.aligned:
        return numbers
    if numbers.dtype == np.float64 and numbers.dtype.isnative and numbers.flags.c_contiguous \
            and numbers.flags.aligned:
        singles, position = _doubles_to_singles(numbers, threads)
        if position >= 0:
            raise too_large(where(position), numbers.ravel()[position])
        return singles
    with np.errstate(over="ignore"):
        singles = np.ascontiguousarray(numbers, dtype=np.float32)
    if numbers.dtype.kind == "f" and numbers.dtype.itemsize > 4:
        overflowed = np.isinf(singles)
        if overflowed.any():
            finite_source = np.flatnonzero(overflowed & np.isfinite(np.asarray(numbers)))
            if finite_source.size:
                position = int(finite_source[0])
                raise too_large(where(position), np.asarray(numbers).ravel()[position])
    return singles


def too_large(where: str, value: Any) -> ValueError:
    """The error for a double too large to round to a single."""
    return ValueError(f"tavrel: {where} = {value!r} is too large for a single (beyond "
                      "3.4028235e38)")


def numbers_and_missing(prices: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]], Any]:
    """The array behind prices, where it is missing (NA, a masked entry) and
    its pandas index (else None)."""
    if is_instance_of(prices, "pandas", "Series"):
        numbers, missing = pandas_values(prices)
        return numbers, missing, prices.index
    if isinstance(prices, np.ma.MaskedArray):
        mask = np.asarray(prices.mask, dtype=bool)
        mask = np.broadcast_to(mask, prices.shape) if mask.shape != prices.shape else mask
        return np.asarray(prices.data), (mask if mask.any() else None), None
    if is_instance_of(prices, "pandas.api.extensions", "ExtensionArray"):
        numbers, missing = extension_values(prices)
        return numbers, missing, None
    if isinstance(prices, np.ndarray):
        return prices, None, None
    return np.asarray(prices), None, None


def with_missing(singles: NDArray[Any], numbers: NDArray[Any],
                 missing: Optional[NDArray[Any]]) -> NDArray[Any]:
    if missing is None:
        return singles
    singles = singles.copy() if np.shares_memory(singles, numbers) else singles
    singles[missing] = np.nan
    return singles
