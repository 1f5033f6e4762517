"""A panel (many series of one length) as the library takes it:
C-contiguous singles, the samples along either axis."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Optional, Tuple

import numpy as np

from ._arguments import LARGEST_INT32
from ._kinds import is_pandas_frame, reject_lazy
from ._positions import panel_position_name
from ._singles import (REAL_KINDS, not_real, numbers_and_missing, pandas_values,
                       rounded_to_singles, with_missing)

if TYPE_CHECKING:
    from numpy.typing import NDArray


def _frame_numbers(frame: Any) -> Tuple[NDArray[Any], Optional[NDArray[Any]]]:
    """The frame's values as (rows, columns), and where they are missing.
    Columns of one numpy dtype come as they are; otherwise each column is
    rounded to singles from its own dtype (never through float64, which
    would round large integers twice)."""
    dtypes = list(frame.dtypes)
    if dtypes and all(dtype == dtypes[0] for dtype in dtypes) \
            and isinstance(dtypes[0], np.dtype) and dtypes[0].kind in REAL_KINDS:
        return frame.to_numpy(), None
    singles = np.empty(frame.shape, dtype=np.float32, order="F")
    missing_all = np.zeros(frame.shape, dtype=bool, order="F")
    for number in range(frame.shape[1]):
        column = frame.iloc[:, number]
        where = f"column {frame.columns[number]!r}"
        try:
            values, missing = pandas_values(column)
        except TypeError:
            raise not_real(column.dtype, column.to_numpy(), where) from None
        if values.dtype.kind not in REAL_KINDS:
            raise not_real(values.dtype, values, where)
        singles[:, number] = rounded_to_singles(
            values, lambda row: panel_position_name(frame, 0, number, row))
        if missing is not None:
            missing_all[:, number] = missing
    return singles, (missing_all if missing_all.any() else None)


def as_panel(prices: Any, axis: int, threads: int = 1) -> Tuple[NDArray[Any], Any, bool]:
    """A panel as C-contiguous float32, the frame when a DataFrame came in
    (else None), and whether the series are its columns: (samples, series)
    where the samples run across memory, else (series, samples). axis is
    the axis of the samples in prices."""
    reject_lazy(prices)
    if axis not in (0, 1, -1, -2):
        raise ValueError(f"tavrel: axis must be 0 (each column a series) or 1 (each row "
                         f"a series), not {axis!r}")
    axis = axis % 2
    frame = prices if is_pandas_frame(prices) else None
    if frame is not None:
        numbers, missing = _frame_numbers(frame)
    else:
        numbers, missing, _ = numbers_and_missing(prices)
        if numbers.dtype.kind not in REAL_KINDS:
            raise not_real(numbers.dtype, numbers)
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
        singles = rounded_to_singles(panel, where, threads)
        return with_missing(singles, panel, panel_missing), frame, False
    # Samples run across memory (a table of dates by symbols): rounded where
    # they lie, and computed so by the batch entry.
    singles = rounded_to_singles(panel.T, where_transposed, threads)
    return (with_missing(singles, panel.T, None if panel_missing is None else panel_missing.T),
            frame, True)
