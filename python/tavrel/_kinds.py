"""What a caller passed, told without importing pandas or Dask."""
import sys
from typing import Any


def is_instance_of(value: Any, module: str, class_name: str) -> bool:
    loaded = sys.modules.get(module)
    return loaded is not None and isinstance(value, getattr(loaded, class_name))


def is_pandas_frame(value: Any) -> bool:
    return is_instance_of(value, "pandas", "DataFrame")


def is_dask_frame(value: Any) -> bool:
    return is_instance_of(value, "dask.dataframe", "DataFrame")


def reject_lazy(prices: Any) -> None:
    if is_dask_frame(prices):
        raise TypeError("tavrel: a Dask DataFrame is not computed yet: use "
                        "tavrel.indicators(frame, column='Close')")
    if is_instance_of(prices, "dask.dataframe", "Series"):
        raise TypeError("tavrel: a Dask Series is not computed yet: use "
                        "tavrel.indicators on its Dask DataFrame")
