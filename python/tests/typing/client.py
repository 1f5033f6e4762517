"""A client of the package's types, checked with mypy --strict: each
function must type-check as written, and each ignore must be needed (an
unneeded one is itself an error under --strict)."""
from typing import List

import numpy as np
from numpy.typing import NDArray

import tavrel


def smoothed(prices: NDArray[np.float32]) -> NDArray[np.float32]:
    return tavrel.filter(prices)


def swings(prices: NDArray[np.float64]) -> NDArray[np.float32]:
    return tavrel.oscillator(prices, 10, 48, axis=0, nan_policy="omit", order="file")


def from_a_list(prices: List[float]) -> NDArray[np.float32]:
    result = np.empty(len(prices), dtype=np.float32)
    return tavrel.filter(prices, 12, nan_policy="propagate", out=result)


def span() -> int:
    return tavrel.settling_span(10, 48) + tavrel.FIRST_WRITTEN


def no_such_policy(prices: NDArray[np.float32]) -> None:
    tavrel.filter(prices, nan_policy="skip")  # type: ignore[call-overload]


def no_such_order(prices: NDArray[np.float32]) -> None:
    tavrel.oscillator(prices, order="newest")  # type: ignore[call-overload]


def not_a_period(prices: NDArray[np.float32]) -> None:
    tavrel.filter(prices, 10.5)  # type: ignore[call-overload]


def a_name(prices: NDArray[np.float32]) -> str:
    return tavrel.filter(prices)  # type: ignore[return-value]


def indicators_of_an_array(prices: NDArray[np.float64]) -> None:
    tavrel.indicators(prices)  # type: ignore[type-var]
