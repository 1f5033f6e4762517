"""filter and oscillator: one library call each, over checked singles."""
from typing import TYPE_CHECKING, Any, Optional, overload

import numpy as np

if TYPE_CHECKING:
    import pandas as pd
    from numpy.typing import ArrayLike, NDArray

from ._library import tavrel_filter, tavrel_oscillator
from ._series import WARM_UP, as_singles, checked_period, result_series


def filter_singles(singles: np.ndarray, period: int, result: np.ndarray) -> None:
    if singles.shape[0] > WARM_UP:
        tavrel_filter(singles.ctypes.data, period, singles.shape[0], result.ctypes.data)


def oscillator_singles(singles: np.ndarray, period: int, hp_period: int,
                       result: np.ndarray) -> None:
    if singles.shape[0] > WARM_UP:
        tavrel_oscillator(singles.ctypes.data, period, hp_period, singles.shape[0],
                          result.ctypes.data)


def _returned(result: np.ndarray, out: Optional[np.ndarray], index: Any, name: str) -> Any:
    if out is not None or index is None:
        return result
    import pandas as pd

    return pd.Series(result, index=index, name=name, copy=False)


@overload
def filter(prices: "pd.Series", period: int = ..., *, out: None = ...) -> "pd.Series": ...
@overload
def filter(prices: "ArrayLike", period: int = ..., *,
           out: "Optional[NDArray[np.float32]]" = ...) -> "NDArray[np.float32]": ...


def filter(prices: Any, period: int = 10, *, out: Optional[np.ndarray] = None) -> Any:
    """The median of the last five prices, exponentially smoothed.

    ``prices`` is any one-dimensional sequence of real numbers: a numpy
    array, a list, a pandas Series (nullable dtypes too, NA counting as NaN).
    It is rounded to float32 to nearest, the singles the library works on;
    float32 arrays are used as they are. Each call starts from zero history,
    so the line rises from 0 towards the data over the first few periods.

    ``period`` is the smoothing period in samples, 1 to 2**31 - 1. From 5 on
    the coefficient lies between 0 and 1 and the line smooths (about 0.84 at
    5, 0.49 at 10, 0.12 at 48); 4 follows the median almost exactly, 3 and 2
    overshoot it, and 1 keeps the line near zero.

    Returns float32 of the input's length, entries 0 to 3 NaN (the warm-up:
    each value needs five samples), as a Series with the same index named
    ``filter`` when a Series came in. With ``out`` (a writable C-contiguous
    float32 array of the same length) entries 4 onwards are written there,
    entries 0 to 3 are left as they were, and ``out`` itself is returned.
    Four prices or fewer give all NaN (or leave ``out`` untouched).

    >>> import tavrel
    >>> tavrel.filter([100.0] * 8)
    array([      nan,       nan,       nan,       nan, 49.047455, 74.03838 ,
           86.7719  , 93.25994 ], dtype=float32)
    """
    singles, index = as_singles(prices)
    period = checked_period(period, "period")
    result = result_series(out, singles.shape[0])
    filter_singles(singles, period, result)
    return _returned(result, out, index, "filter")


@overload
def oscillator(prices: "pd.Series", period: int = ..., hp_period: int = ..., *,
               out: None = ...) -> "pd.Series": ...
@overload
def oscillator(prices: "ArrayLike", period: int = ..., hp_period: int = ..., *,
               out: "Optional[NDArray[np.float32]]" = ...) -> "NDArray[np.float32]": ...


def oscillator(prices: Any, period: int = 10, hp_period: int = 48, *,
               out: Optional[np.ndarray] = None) -> Any:
    """A two-pole high-pass of the smoothed median line: it swings around zero.

    ``prices``, ``period`` and ``out`` are as for :func:`filter`, and so is
    what comes back (named ``oscillator``). ``hp_period``, 1 to 2**31 - 1, is
    the high-pass period in samples: its coefficient is between 0 and 1 from
    3 on (just under 0.09 at 48, about 0.14 at 30), the filter is stable from
    2 on, and at 1 it grows without bound.

    >>> import pandas as pd, tavrel
    >>> prices = pd.Series([100.0] * 7, index=pd.date_range("2024-01-01", periods=7))
    >>> tavrel.oscillator(prices)
    2024-01-01          NaN
    2024-01-02          NaN
    2024-01-03          NaN
    2024-01-04          NaN
    2024-01-05    44.802162
    2024-01-06    59.698811
    2024-01-07    60.410870
    Freq: D, Name: oscillator, dtype: float32
    """
    singles, index = as_singles(prices)
    period = checked_period(period, "period")
    hp_period = checked_period(hp_period, "hp_period")
    result = result_series(out, singles.shape[0])
    oscillator_singles(singles, period, hp_period, result)
    return _returned(result, out, index, "oscillator")
