"""How errors name an entry: its position and, from pandas, its labels."""
from typing import Any


def position_name(index: Any, position: int, name: str = "prices") -> str:
    if index is None:
        return f"{name}[{position}]"
    return f"{name}[{position}] (label {index[position]!r})"


def panel_position_name(frame: Any, axis: int, series: int, sample: int) -> str:
    row, column = (sample, series) if axis == 0 else (series, sample)
    if frame is None:
        return f"prices[{row}, {column}]"
    return (f"prices[{row}, {column}] (row {frame.index[row]!r}, "
            f"column {frame.columns[column]!r})")
