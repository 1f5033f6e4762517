"""The price column of a frame when none is named, found as the tool finds
it: Close, then close in any case, then Close* or <CLOSE>, then Adj Close,
then Price or Last; two of the same rank are an error naming column=."""
from typing import Any, List, Optional

_ADJUSTED = ("adj close", "adj. close", "adjusted close")
_OTHER = ("price", "last")


def _rank(name: Any) -> Optional[int]:
    if not isinstance(name, str):
        return None
    lowered = name.strip().lower()
    bare = lowered.strip("*")
    if len(bare) > 2 and bare[0] == "<" and bare[-1] == ">":
        bare = bare[1:-1]
    if name == "Close":
        return 0
    if lowered == "close":
        return 1
    if bare in ("close", "close/last"):
        return 2
    if bare in _ADJUSTED:
        return 3
    if bare in _OTHER:
        return 4
    return None


def price_column(columns: List[Any]) -> Any:
    ranked = [(rank, name) for name in columns for rank in [_rank(name)] if rank is not None]
    if not ranked:
        raise KeyError(f"tavrel: the frame has no column 'Close' (its columns: "
                       f"{', '.join(map(str, columns))}); name one with column=")
    best = min(rank for rank, _ in ranked)
    chosen = [name for rank, name in ranked if rank == best]
    if len(chosen) > 1:
        raise KeyError(f"tavrel: several columns could be the close: "
                       f"{', '.join(map(repr, chosen))}; name one with column=")
    return chosen[0]
