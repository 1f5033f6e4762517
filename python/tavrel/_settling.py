"""The start-up swing: how many rows it takes to be gone."""
from ._arguments import FIRST_WRITTEN, checked_period


def settling_span(period: int = 10, hp_period: int = 48) -> int:
    """The rows after which the start-up swing from zero history is gone.

    Every series starts from zero history, so both lines first swing in
    from zero: the first written index and three of the longer period (on a
    constant series both lines are within 0.1% of the price, or of zero for
    the oscillator, well before). Takes the periods :func:`tavrel.oscillator`
    takes and refuses the rest as it does. The same number the chart page
    shades and the npm package's ``settlingSpan`` gives;
    ``indicators(..., warmup="nan")`` masks these rows.

    >>> import tavrel
    >>> tavrel.settling_span(10, 48)
    148
    """
    return FIRST_WRITTEN + 3 * max(checked_period(period, "period"),
                                   checked_period(hp_period, "hp_period"))
