"""One series as the library takes it: C-contiguous singles."""
from __future__ import annotations

from typing import TYPE_CHECKING, Any, Tuple

from ._arguments import LARGEST_INT32
from ._kinds import is_pandas_frame, reject_lazy
from ._positions import position_name
from ._singles import REAL_KINDS, not_real, numbers_and_missing, rounded_to_singles, with_missing

if TYPE_CHECKING:
    from numpy.typing import NDArray


def as_singles(prices: Any, threads: int = 1) -> Tuple[NDArray[Any], Any]:
    """One series as C-contiguous float32 (no copy when it already is), and
    the pandas index when a Series came in (else None)."""
    reject_lazy(prices)
    if is_pandas_frame(prices):
        raise ValueError("tavrel: one series expected, not a DataFrame (a column name that "
                         "appears twice?)")
    numbers, missing, index = numbers_and_missing(prices)
    if numbers.dtype.kind not in REAL_KINDS:
        raise not_real(numbers.dtype, numbers)
    if numbers.ndim != 1:
        raise ValueError(f"tavrel: prices must be one series (1-D) or a panel (2-D, or a "
                         f"DataFrame), not of shape {numbers.shape}")
    if numbers.shape[0] > LARGEST_INT32:
        raise ValueError(f"tavrel: at most {LARGEST_INT32} samples fit one series, "
                         f"not {numbers.shape[0]}")
    singles = rounded_to_singles(numbers, lambda position: position_name(index, position),
                                 threads)
    return with_missing(singles, numbers, missing), index
