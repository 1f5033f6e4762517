"""The package's warnings, one class to filter them by."""
import os
import sys
import warnings
from types import FrameType
from typing import Optional


class TavrelWarning(UserWarning):
    """A warning from tavrel: ``warnings.simplefilter("error", tavrel.TavrelWarning)``
    turns the package's warnings, and only them, into errors."""


def warn_from_caller(message: str) -> None:
    """A TavrelWarning attributed to the first caller outside the package."""
    package = os.path.dirname(os.path.abspath(__file__))
    level = 2
    frame: Optional[FrameType] = sys._getframe(1)
    while frame is not None and os.path.dirname(os.path.abspath(frame.f_code.co_filename)) \
            == package:
        level, frame = level + 1, frame.f_back
    warnings.warn(message, TavrelWarning, stacklevel=level)
