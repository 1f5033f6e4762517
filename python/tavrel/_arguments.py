"""The checks of what every entry takes: whole-number periods at the tool's
floors, and what a NaN inside a series does."""
import numbers
from typing import Any

import numpy as np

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
