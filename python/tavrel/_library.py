"""Loads the shared library: the copy inside the package, or TAVREL_LIBRARY."""
import ctypes
import os
import sys
from pathlib import Path

_BUNDLED_NAMES = {"win32": "TavrelFilter.dll", "darwin": "libTavrelFilter.1.dylib"}


def _bundled_path() -> Path:
    return Path(__file__).resolve().parent / _BUNDLED_NAMES.get(sys.platform, "libTavrelFilter.so.1")


def _chosen_path() -> Path:
    override = os.environ.get("TAVREL_LIBRARY")
    if override:
        return Path(override).resolve()
    return _bundled_path()


def _load(path: Path) -> ctypes.CDLL:
    if not path.is_file():
        source = "TAVREL_LIBRARY" if os.environ.get("TAVREL_LIBRARY") else "the package"
        raise OSError(f"tavrel: no shared library at {path} (named by {source})")
    # CDLL: the platform's default convention (cdecl on 32-bit Windows), and
    # the GIL is released for the length of every call.
    library = ctypes.CDLL(str(path))
    series = ctypes.c_void_p
    period = ctypes.c_int32
    library.TavrelFilter.argtypes = (series, period, ctypes.c_int32, series)
    library.TavrelFilter.restype = None
    library.TavrelOscillator.argtypes = (series, period, period, ctypes.c_int32, series)
    library.TavrelOscillator.restype = None
    return library


library_path: str = str(_chosen_path())
_library = _load(Path(library_path))
tavrel_filter = _library.TavrelFilter
tavrel_oscillator = _library.TavrelOscillator
