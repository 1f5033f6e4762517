"""Both indicators one price at a time: tavrel.Stream for one series,
tavrel.StreamPanel for one new bar of many series at once.

Every value is the library's TavrelStreamPush, which gives, bit for bit, what
tavrel.filter and tavrel.oscillator give at that index for the whole series.
"""
from __future__ import annotations

import ctypes
import math
from typing import TYPE_CHECKING, Any, Dict, Tuple

import numpy as np

from . import _library
from ._arguments import checked_period
from ._series import as_singles

if TYPE_CHECKING:
    from numpy.typing import NDArray

_STREAM_NAMES = {"win32": "TavrelStream.dll", "darwin": "libTavrelStream.1.dylib"}
_STATE_BYTES = 128  # sizeof(TavrelStream), the same layout on every platform
_NAN_POLICIES = ("raise", "propagate", "omit")
_PANEL_NAN_POLICIES = {"propagate": 0, "omit": 1, "raise": 2}  # TavrelStreamLanesPush's
_LARGEST_SINGLE = 3.4028234663852886e38
# Pickles carry the struct's bytes; a later layout gets a new number.
_STATE_FORMAT = 2


class _State(ctypes.Structure):
    _fields_ = [("opaque", ctypes.c_uint64 * (_STATE_BYTES // 8))]


def _load() -> Tuple[Any, Any, Any, Any]:
    stream = _library._loaded(_library._bundled(_library._file_name(_STREAM_NAMES, "libTavrelStream.so.1")),
                              "the package")
    pointer = ctypes.c_void_p
    stream.TavrelStreamInit.argtypes = (pointer, ctypes.c_int32, ctypes.c_int32)
    stream.TavrelStreamInit.restype = None
    stream.TavrelStreamPush.argtypes = (pointer, ctypes.c_float, pointer, pointer)
    stream.TavrelStreamPush.restype = ctypes.c_int32
    batch = _library._batch
    for loop in (batch.TavrelStreamMany, batch.TavrelStreamPanel):
        loop.argtypes = (pointer, pointer, pointer, ctypes.c_int64, ctypes.c_int32, pointer, pointer)
        loop.restype = None
    for lanes in (batch.TavrelStreamLanesSave, batch.TavrelStreamLanesLoad):
        lanes.argtypes = (pointer, pointer, pointer, pointer, ctypes.c_int64, pointer)
        lanes.restype = None
    batch.TavrelStreamLanesPush.argtypes = (pointer, pointer, pointer, pointer, pointer, ctypes.c_int64,
                                            ctypes.c_int32, pointer, pointer)
    batch.TavrelStreamLanesPush.restype = ctypes.c_int64
    push_address = ctypes.cast(stream.TavrelStreamPush, ctypes.c_void_p).value
    return stream, push_address, batch.TavrelStreamMany, batch


_stream_library, _push_address, _many, _lanes = _load()
_init = _stream_library.TavrelStreamInit
_push = _stream_library.TavrelStreamPush


_SINGLE = np.dtype(np.float32)


def _address(array: Any) -> int:
    """The address of an array's first element (a read-only one is not a
    writable buffer, which from_buffer needs)."""
    if array.size and array.flags.writeable:
        return ctypes.addressof(ctypes.c_char.from_buffer(array))
    return int(array.ctypes.data)


def _checked_policy(nan_policy: Any) -> str:
    if nan_policy not in _NAN_POLICIES:
        raise ValueError("tavrel: nan_policy must be 'raise', 'propagate' (the NaN enters the "
                         "window, as the library takes it) or 'omit' (the update is skipped and "
                         f"gives NaN), not {nan_policy!r}")
    return str(nan_policy)


def _nan_error(where: str) -> ValueError:
    return ValueError(f"tavrel: {where} is NaN: pass nan_policy='omit' to skip such updates "
                      "(a halted symbol) or 'propagate' to push it as the library takes it")


def _restored_state(state: Dict[str, Any], count: int) -> bytes:
    if state.get("format") != _STATE_FORMAT:
        raise ValueError(f"tavrel: a stream pickled in state format {state.get('format')!r}, "
                         f"this version reads {_STATE_FORMAT}")
    data = bytes(state["state"])
    if len(data) != count * _STATE_BYTES:
        raise ValueError(f"tavrel: a pickled stream holds {len(data)} bytes of state, "
                         f"not {count * _STATE_BYTES}")
    return data


def _single(price: Any) -> float:
    """A price that is not a float within the single range, as the batch
    reads it: a real number, rounded to a single, but not beyond its range."""
    singles, _ = as_singles(np.array([price]))
    return float(singles[0])


class Stream:
    """One series, a price at a time.

    >>> stream = tavrel.Stream(period=10, hp_period=48)
    >>> stream.update(101.5)      # (nan, nan) for the first four prices
    >>> stream.update_many(prices)  # (filters, oscillators), float32 arrays

    After the prices x[0] .. x[i] each value is, bit for bit, what
    ``tavrel.filter(x)[i]`` and ``tavrel.oscillator(x)[i]`` give. A NaN price
    is a ValueError unless ``nan_policy`` is 'omit' (skipped, NaN returned)
    or 'propagate' (pushed as the library takes it). A stream pickles with
    its whole state, and the copy continues exactly as the original would.
    """

    __slots__ = ("period", "hp_period", "nan_policy", "_state", "_filter", "_oscillator")

    def __init__(self, period: int = 10, hp_period: int = 48, *, nan_policy: str = "raise") -> None:
        self.period = checked_period(period, "period")
        self.hp_period = checked_period(hp_period, "hp_period")
        self.nan_policy = _checked_policy(nan_policy)
        self._state = _State()
        self._filter = ctypes.c_float()
        self._oscillator = ctypes.c_float()
        _init(ctypes.byref(self._state), self.period, self.hp_period)

    def update(self, price: float) -> Tuple[float, float]:
        """The next price in; (filter, oscillator) out, (nan, nan) for the first four."""
        if price != price:
            if self.nan_policy == "raise":
                raise _nan_error("the price")
            if self.nan_policy == "omit":
                return math.nan, math.nan
        elif type(price) is not float or not -_LARGEST_SINGLE <= price <= _LARGEST_SINGLE:
            price = _single(price)
        if _push(ctypes.byref(self._state), price, ctypes.byref(self._filter),
                 ctypes.byref(self._oscillator)) == 0:
            return math.nan, math.nan
        return self._filter.value, self._oscillator.value

    def update_many(self, prices: Any) -> Tuple[NDArray[np.float32], NDArray[np.float32]]:
        """Several prices in, oldest first (to catch up); float32 arrays of
        both values out, NaN where nothing was written."""
        singles, _ = as_singles(prices)
        if self.nan_policy == "raise":
            missing = np.flatnonzero(np.isnan(singles))
            if missing.size:
                raise _nan_error(f"prices[{int(missing[0])}]")
        filters = np.empty(singles.shape[0], dtype=np.float32)
        oscillators = np.empty(singles.shape[0], dtype=np.float32)
        _many(_push_address, ctypes.byref(self._state), singles.ctypes.data, singles.shape[0],
              int(self.nan_policy == "omit"), filters.ctypes.data, oscillators.ctypes.data)
        return filters, oscillators

    def __getstate__(self) -> Dict[str, Any]:
        return {"format": _STATE_FORMAT, "period": self.period, "hp_period": self.hp_period,
                "nan_policy": self.nan_policy, "state": bytes(self._state)}

    def __setstate__(self, state: Dict[str, Any]) -> None:
        self.__init__(state["period"], state["hp_period"],  # type: ignore[misc]
                      nan_policy=state["nan_policy"])
        ctypes.memmove(ctypes.byref(self._state), _restored_state(state, 1), _STATE_BYTES)

    def __repr__(self) -> str:
        return (f"tavrel.Stream(period={self.period}, hp_period={self.hp_period}, "
                f"nan_policy={self.nan_policy!r})")


class StreamPanel:
    """Many series, one new bar of each at a time.

    >>> panel = tavrel.StreamPanel(5000, period=10, hp_period=48)
    >>> filters, oscillators = panel.update(closes)   # closes: 5000 prices

    Series k gets exactly what ``tavrel.Stream`` gives for its prices; the
    GIL is released for the whole update. A NaN price is a ValueError (and
    nothing is updated) unless ``nan_policy`` is 'omit' - that series' update
    is skipped and gives NaN, as a halted symbol - or 'propagate'.
    """

    __slots__ = ("n_series", "period", "hp_period", "nan_policy", "_start", "_windows", "_doubles",
                 "_earlier", "_addresses", "_nan_code")

    def __init__(self, n_series: int, period: int = 10, hp_period: int = 48, *,
                 nan_policy: str = "raise") -> None:
        if isinstance(n_series, (bool, np.bool_)) or not isinstance(n_series, (int, np.integer)) \
                or n_series < 0:
            raise ValueError(f"tavrel: n_series must be a whole number of series, not {n_series!r}")
        self.n_series = int(n_series)
        self.period = checked_period(period, "period")
        self.hp_period = checked_period(hp_period, "hp_period")
        self.nan_policy = _checked_policy(nan_policy)
        # The series in lanes: a structure of arrays (the last four prices,
        # the recursions' doubles, the prices counted so far), all zero
        # before the first price; _start, a stream with no prices, holds the
        # coefficients they share.
        self._start = np.zeros(_STATE_BYTES // 8, dtype=np.uint64)
        _init(self._start.ctypes.data, self.period, self.hp_period)
        self._windows = np.zeros((4, self.n_series), dtype=np.float32)
        self._doubles = np.zeros((4, self.n_series), dtype=np.float64)
        self._earlier = np.zeros(self.n_series, dtype=np.int32)
        # Asked once: the arrays stay where they are.
        self._addresses = (self._start.ctypes.data, self._windows.ctypes.data, self._doubles.ctypes.data,
                           self._earlier.ctypes.data)
        self._nan_code = _PANEL_NAN_POLICIES[self.nan_policy]

    def update(self, prices: Any) -> Tuple[NDArray[np.float32], NDArray[np.float32]]:
        """One price of every series (a 1-D array of n_series); float32
        arrays of both values, NaN where nothing was written."""
        # A bar is a few microseconds of work: a float32 array, as a feed
        # keeps its bars, is taken as it is, without as_singles' questions.
        if type(prices) is np.ndarray and prices.dtype is _SINGLE and prices.ndim == 1 \
                and prices.flags.c_contiguous:
            singles = prices
        else:
            singles, _ = as_singles(prices)
        if singles.shape[0] != self.n_series:
            raise ValueError(f"tavrel: the panel has {self.n_series} series, not {singles.shape[0]} prices")
        # One array for both, its address and the prices' asked of ctypes'
        # buffer view, a third of what .ctypes.data costs.
        values = np.empty((2, self.n_series), dtype=np.float32)
        address = _address(values)
        missing = _lanes.TavrelStreamLanesPush(*self._addresses, _address(singles), self.n_series,
                                               self._nan_code, address, address + 4 * self.n_series)
        if missing >= 0:  # nothing was pushed
            raise _nan_error(f"the price of series {missing}")
        return values[0], values[1]

    def __getstate__(self) -> Dict[str, Any]:
        return {"format": _STATE_FORMAT, "n_series": self.n_series, "period": self.period,
                "hp_period": self.hp_period, "nan_policy": self.nan_policy,
                "state": self._streams().astype("<u8").tobytes()}

    def _streams(self) -> NDArray[np.uint64]:
        streams = np.zeros((self.n_series, _STATE_BYTES // 8), dtype=np.uint64)
        _lanes.TavrelStreamLanesSave(*self._addresses, self.n_series, streams.ctypes.data)
        return streams

    def __setstate__(self, state: Dict[str, Any]) -> None:
        self.__init__(state["n_series"], state["period"], state["hp_period"],  # type: ignore[misc]
                      nan_policy=state["nan_policy"])
        data = _restored_state(state, self.n_series)
        streams = np.ascontiguousarray(np.frombuffer(data, dtype="<u8").astype(np.uint64))
        _lanes.TavrelStreamLanesLoad(*self._addresses, self.n_series, streams.ctypes.data)

    def __repr__(self) -> str:
        return (f"tavrel.StreamPanel({self.n_series}, period={self.period}, "
                f"hp_period={self.hp_period}, nan_policy={self.nan_policy!r})")
