"""TavrelFilter's indicators for numpy, pandas and Dask.

The same singles as the shared library gives a charting program: the package
calls it (the copy inside the package, or the file TAVREL_LIBRARY names).

>>> import tavrel
>>> tavrel.filter([1, 2, 3, 4, 5, 6])
array([      nan,       nan,       nan,       nan, 1.4714236, 2.711626 ],
      dtype=float32)
"""
from ._frames import indicators
from ._library import library_path
from ._routines import filter, oscillator
from ._arguments import FIRST_WRITTEN
from ._settling import settling_span
from ._stream import Stream, StreamPanel
from ._warning import TavrelWarning

try:
    from ._version import __version__
except ImportError:  # an editable install: setup.py writes _version.py only into wheels
    from importlib.metadata import version as _installed_version

    __version__ = _installed_version("tavrel")

__all__ = ["filter", "oscillator", "indicators", "settling_span", "FIRST_WRITTEN",
           "TavrelWarning", "library_path", "Stream", "StreamPanel", "__version__"]
