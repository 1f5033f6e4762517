"""filter and oscillator: one series or a panel of them, in one call of the
batch entry."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Optional, Sequence, TypeVar, Union, overload

import numpy as np

if TYPE_CHECKING:
    import pandas as pd  # type: ignore[import]
    from numpy.typing import NDArray

from ._arguments import FIRST_WRITTEN, checked_nan_policy, checked_period
from ._batch import checked_threads, panel_layout, run_columns, run_one, run_policy, run_series
from ._kinds import is_instance_of, is_pandas_frame
from ._library import tavrel_filter, tavrel_oscillator
from ._order import checked_order, instants, is_dates, newest_first, unordered_message
from ._panel import as_panel
from ._positions import panel_position_name, position_name
from ._series import as_singles
from ._types import NanPolicy, Order


def filter_singles(singles: NDArray[Any], period: int, result: NDArray[Any]) -> None:
    """The library's filter as it stands: no checks, no spans."""
    if singles.shape[0] > FIRST_WRITTEN:
        tavrel_filter(singles.ctypes.data, period, singles.shape[0], result.ctypes.data)


def oscillator_singles(singles: NDArray[Any], period: int, hp_period: int,
                       result: NDArray[Any]) -> None:
    """The library's oscillator as it stands: no checks, no spans."""
    if singles.shape[0] > FIRST_WRITTEN:
        tavrel_oscillator(singles.ctypes.data, period, hp_period, singles.shape[0],
                          result.ctypes.data)


def _is_panel(prices: Any) -> bool:
    if is_pandas_frame(prices):
        return True
    ndim = getattr(prices, "ndim", None)
    if ndim is None and isinstance(prices, (list, tuple)) and prices:
        ndim = np.ndim(prices)
    return ndim == 2


def _newest_first(index: Any, order: str, what: str) -> bool:
    """Whether a series' dates (a date index, else none) run newest first;
    an error when they are neither rising nor falling."""
    if order == "file" or index is None or getattr(index, "nlevels", 1) != 1 \
            or not is_dates(index):
        return False
    dates = instants(index, "the index")
    length = np.array([dates.shape[0]], dtype=np.int64)

    def unordered(_: int, position: int, repeated: bool) -> str:
        return unordered_message(what, index[position], index[position],
                                 index[position - 1], repeated)

    return bool(newest_first(dates, np.zeros(1, dtype=np.int64), length, unordered)[0])


def _routine(name: str, prices: Any, period: int, hp_period: int, axis: int, nan_policy: str,
             out: Optional[NDArray[Any]], order: str = "time", threads: int = 1) -> Any:
    threads = checked_threads(threads)
    period = checked_period(period, "period")
    hp_period = checked_period(hp_period, "hp_period")
    nan_policy = checked_nan_policy(nan_policy)
    order = checked_order(order)
    if _is_panel(prices):
        if out is not None:
            raise ValueError("tavrel: out takes one series; a panel's results come back new")
        return _panel_routine(name, prices, period, hp_period, axis, nan_policy, order, threads)
    if is_instance_of(prices, "pandas", "Series") and \
            _newest_first(prices.index, order, "the series' index"):
        # Oldest first, every row in its place: the reversed series' results, reversed.
        backwards = None if out is None else out[::-1].copy()
        result = _routine(name, prices.iloc[::-1], period, hp_period, axis, nan_policy,
                          backwards, "file", threads)
        if out is None:
            return result.iloc[::-1]
        out[:] = backwards[::-1]  # type: ignore[index]
        return out
    singles, index = as_singles(prices, threads)
    length = singles.shape[0]
    result = result_series(out, length)
    if out is not None and np.may_share_memory(out, singles):
        singles = singles.copy()  # the library would read what it has just written
    targets = (result, None) if name == "filter" else (None, result)
    if nan_policy == "omit":
        run_policy(singles, *panel_layout(1, length), period, hp_period, *targets,
                   nan_policy=nan_policy, fill=out is None,
                   nan_error=lambda _, position: position_name(index, position))
    else:
        run_one(singles, period, hp_period, *targets, carry_nan=nan_policy == "propagate",
                fill=out is None, nan_error=lambda position: position_name(index, position))
    if out is not None or index is None:
        return result
    import pandas as pd

    return pd.Series(result, index=index, name=name, copy=False)


def _panel_routine(name: str, prices: Any, period: int, hp_period: int, axis: int,
                   nan_policy: str, order: str, threads: int) -> Any:
    if is_pandas_frame(prices):
        dates = prices.index if axis % 2 == 0 else prices.columns
        if _newest_first(dates, order, "the frame's " + ("index" if axis % 2 == 0
                                                         else "columns")):
            backwards = prices.iloc[::-1] if axis % 2 == 0 else prices.iloc[:, ::-1]
            result = _panel_routine(name, backwards, period, hp_period, axis, nan_policy,
                                    "file", threads)
            return result.iloc[::-1] if axis % 2 == 0 else result.iloc[:, ::-1]
    singles, frame, in_columns = as_panel(prices, axis, threads)
    axis %= 2
    result = np.empty(singles.shape, dtype=np.float32)  # a plain array, even from a memmap
    targets = (result, None) if name == "filter" else (None, result)

    def nan_error(series: int, sample: int) -> str:
        return panel_position_name(frame, axis, series, sample)

    if nan_policy == "omit":
        # Series after series in memory, as the batch entry takes them.
        series_major = np.ascontiguousarray(singles.T if in_columns else singles)
        computed = np.empty(series_major.shape, dtype=np.float32)
        run_policy(series_major, *panel_layout(*series_major.shape), period, hp_period,
                   *((computed, None) if name == "filter" else (None, computed)),
                   nan_policy=nan_policy, nan_error=nan_error, threads=threads)
        values = computed.T if axis == 0 else computed
    elif in_columns:
        run_columns(singles, period, hp_period, *targets, carry_nan=nan_policy == "propagate",
                    nan_error=nan_error, threads=threads)
        values = result if axis == 0 else result.T
    else:
        run_series(singles, *panel_layout(*singles.shape), period, hp_period, *targets,
                   carry_nan=nan_policy == "propagate", nan_error=nan_error, threads=threads)
        values = result.T if axis == 0 else result
    if frame is None:
        return values
    import pandas as pd

    return pd.DataFrame(values, index=frame.index, columns=frame.columns, copy=False)


Numbers = Union[Sequence[float], Sequence[Sequence[float]]]
# A Series gives a Series, a DataFrame a DataFrame.
Pandas = TypeVar("Pandas", "pd.Series", "pd.DataFrame")


# Without pandas' stubs pd.Series is Any, and mypy sees the pandas overload
# overlap this one.
@overload
def filter(prices: Union[NDArray[Any], Numbers],  # type: ignore[misc]
           period: int = ..., *, axis: int = ...,
           nan_policy: NanPolicy = ..., out: Optional[NDArray[np.float32]] = ...,
           order: Order = ...) -> NDArray[np.float32]: ...


@overload
def filter(prices: Pandas, period: int = ..., *, axis: int = ..., nan_policy: NanPolicy = ...,
           out: None = ..., order: Order = ..., threads: int = ...) -> Pandas: ...


def filter(prices: Any, period: int = 10, *, axis: int = 0, nan_policy: NanPolicy = "raise",
           out: Optional[NDArray[np.float32]] = None, order: Order = "time",
           threads: int = 1) -> Any:
    """The median of the last five prices, exponentially smoothed.

    ``prices`` is one series of real numbers (a numpy array, a list, a
    pandas Series or array; nullable dtypes' NA and masked entries count as
    NaN) or a panel of them: a 2-D array whose columns are the series
    (``axis=0``, the default; ``axis=1`` for rows) or a DataFrame, each
    column a series. It is rounded to float32 to nearest, the singles the
    library works on; float32 arrays are used as they are. Each series
    starts from zero history, so the line rises from 0 towards the data over
    the first few periods (see :func:`settling_span`).

    ``period`` is the smoothing period in samples, 4 to 2**31 - 1: below 4
    the recursions' coefficients leave (0, 1] and nothing is smoothed.

    NaN: each series is computed over its span, from its first number to its
    last (a symbol listed late, or delisted early, in a panel from
    ``pivot``). Entries outside the span and the first four of it are NaN:
    each value needs five samples. A NaN inside the span is a ValueError
    naming it: ``dropna()`` or ``ffill()`` first, or pass
    ``nan_policy="propagate"`` for the library's own behaviour, in which
    every window holding a NaN gives NaN and the recursion carries it on,
    or ``nan_policy="omit"``: each series is computed without its NaN rows
    (a halted day), which stay NaN in the result.

    Time order: a Series or DataFrame whose index holds dates is computed
    oldest first, as the tool does: newest first is computed from the
    oldest row, every value in its own row; dates out of order or repeated
    are a ValueError. ``order="file"`` takes the rows as they stand.

    ``threads`` shares a panel's series among that many threads (each
    series whole in one of them); one series uses them only to round
    float64 to float32. The values are the same bits at every count.

    Returns float32 of the input's shape: a Series with the same index named
    ``filter`` for a Series, a DataFrame with the same index and columns for
    a DataFrame. With ``out`` (one series only: a writable C-contiguous
    float32 array of its length, which may be the input itself) only the
    entries computed are written and ``out`` itself is returned.

    >>> import tavrel
    >>> tavrel.filter([100.0] * 8)
    array([      nan,       nan,       nan,       nan, 49.047455, 74.03838 ,
           86.7719  , 93.25994 ], dtype=float32)
    >>> tavrel.filter([float("nan")] * 2 + [100.0] * 6)
    array([      nan,       nan,       nan,       nan,       nan,       nan,
           49.047455, 74.03838 ], dtype=float32)
    """
    return _routine("filter", prices, period, 48, axis, nan_policy, out, order, threads)


@overload
def oscillator(prices: Union[NDArray[Any], Numbers],  # type: ignore[misc]
               period: int = ..., hp_period: int = ..., *,
               axis: int = ..., nan_policy: NanPolicy = ...,
               out: Optional[NDArray[np.float32]] = ..., order: Order = ...,
               threads: int = ...) -> NDArray[np.float32]: ...


@overload
def oscillator(prices: Pandas, period: int = ..., hp_period: int = ..., *, axis: int = ...,
               nan_policy: NanPolicy = ..., out: None = ..., order: Order = ...,
               threads: int = ...) -> Pandas: ...


def oscillator(prices: Any, period: int = 10, hp_period: int = 48, *, axis: int = 0,
               nan_policy: NanPolicy = "raise", out: Optional[NDArray[np.float32]] = None,
               order: Order = "time", threads: int = 1) -> Any:
    """A two-pole high-pass of the smoothed median line: it swings around zero.

    ``prices``, ``period``, ``axis``, ``nan_policy``, ``out``, ``order`` and
    ``threads`` are as for
    :func:`filter`, and so is what comes back (named ``oscillator``).
    ``hp_period``, 3 to 2**31 - 1, is the high-pass period in samples (its
    coefficient is just under 0.09 at 48, about 0.14 at 30); below 3 it
    leaves (0, 1] and nothing is smoothed.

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
    return _routine("oscillator", prices, period, hp_period, axis, nan_policy, out, order,
                    threads)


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
