"""The names of the options' values, for type checkers."""
from typing import Literal

NanPolicy = Literal["raise", "propagate", "omit"]
Order = Literal["time", "file"]
Warmup = Literal["keep", "nan"]
