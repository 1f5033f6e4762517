"""The start-up swing: how many rows it takes to be gone."""
import numbers
from ._series import FIRST_WRITTEN


def settling_span(period: int = 10, hp_period: int = 48) -> int:
    """The rows after which the start-up swing from zero history is gone.

    Every series starts from zero history, so both lines first swing in
    from zero: the first written index and three of the longer period (on a
    constant series both lines are within 0.1% of the price, or of zero for
    the oscillator, well before). Periods below 1 count as 1. The same
    number the chart page shades and the npm package's ``settlingSpan``
    gives; ``indicators(..., warmup="nan")`` masks these rows.

    >>> import tavrel
    >>> tavrel.settling_span(10, 48)
    148
    """
    for name, value in (("period", period), ("hp_period", hp_period)):
        if isinstance(value, bool) or not isinstance(value, numbers.Integral):
            raise TypeError(f"tavrel: {name} must be a whole number, not "
                            f"{type(value).__name__} {value!r}")
    return FIRST_WRITTEN + 3 * max(int(period), int(hp_period), 1)
