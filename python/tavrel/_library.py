"""Loads the shared library (the copy inside the package, or TAVREL_LIBRARY)
and the package's batch entry, which runs many series through it in one call."""
import ctypes
import os
import sys
from pathlib import Path
from typing import List

_LIBRARY_NAMES = {"win32": "TavrelFilter.dll", "darwin": "libTavrelFilter.1.dylib"}
_BATCH_NAMES = {"win32": "TavrelBatch.dll", "darwin": "libTavrelBatch.dylib"}
_PACKAGE_DIR = Path(__file__).resolve().parent
# The batch entry in a folder without __init__.py: beside the modules, a
# libTavrelBatch.so would be listed as one (help(tavrel)) and fail to import.
BATCH_FOLDER = "native"
# An editable install runs from the source tree, where setup.py left its build.
_SOURCE_BUILD_DIR = _PACKAGE_DIR.parents[1] / "build" / "python" / "lib"


def _file_name(names: "dict[str, str]", default: str) -> str:
    return names.get(sys.platform, default)


def _bundled(name: str, folder: str = ".") -> Path:
    for directory in (_PACKAGE_DIR / folder, _SOURCE_BUILD_DIR):
        if (directory / name).is_file():
            return directory / name
    return _PACKAGE_DIR / folder / name


def _chosen_path() -> Path:
    override = os.environ.get("TAVREL_LIBRARY")
    if override:
        return Path(override).resolve()
    return _bundled(_file_name(_LIBRARY_NAMES, "libTavrelFilter.so.1"))


def _loaded(path: Path, source: str) -> ctypes.CDLL:
    if not path.is_file():
        raise OSError(f"tavrel: no shared library at {path} (named by {source})")
    # CDLL: the platform's default convention (cdecl on 32-bit Windows), and
    # the GIL is released for the length of every call.
    return ctypes.CDLL(str(path))


def _load_library(path: Path) -> ctypes.CDLL:
    source = "TAVREL_LIBRARY" if os.environ.get("TAVREL_LIBRARY") else "the package"
    library = _loaded(path, source)
    series = ctypes.c_void_p
    period = ctypes.c_int32
    library.TavrelFilter.argtypes = (series, period, ctypes.c_int32, series)
    library.TavrelFilter.restype = None
    library.TavrelOscillator.argtypes = (series, period, period, ctypes.c_int32, series)
    library.TavrelOscillator.restype = None
    return library


def _load_batch() -> ctypes.CDLL:
    batch = _loaded(_bundled(_file_name(_BATCH_NAMES, "libTavrelBatch.so"), BATCH_FOLDER), "the package")
    pointer, count = ctypes.c_void_p, ctypes.c_int64
    arguments: List[type] = [pointer, pointer, ctypes.c_int32, ctypes.c_int32,
                             pointer, pointer, pointer, count,
                             ctypes.c_int32, ctypes.c_int32, count,
                             pointer, pointer, pointer]
    batch.TavrelBatchSeries.argtypes = arguments
    batch.TavrelBatchSeries.restype = ctypes.c_int64
    batch.TavrelBatchOne.argtypes = [pointer, pointer, ctypes.c_int32, ctypes.c_int32, pointer,
                                     count, ctypes.c_int32, ctypes.c_int32, pointer, pointer]
    batch.TavrelBatchOne.restype = ctypes.c_int64
    batch.TavrelBatchColumns.argtypes = [pointer, pointer, ctypes.c_int32, ctypes.c_int32,
                                         pointer, count, count, count, ctypes.c_int32, count,
                                         pointer, pointer, pointer, pointer]
    batch.TavrelBatchColumns.restype = ctypes.c_int64
    width = ctypes.c_int32
    batch.TavrelBatchGroupRows.argtypes = [pointer, width, pointer, count, count, count, pointer,
                                           width, pointer, width, pointer, pointer, pointer, width,
                                           pointer, pointer]
    batch.TavrelBatchGroupRows.restype = ctypes.c_int64
    batch.TavrelBatchGroupScatter.argtypes = [pointer, width, pointer, count, count, count,
                                              pointer, pointer, pointer, pointer, pointer,
                                              pointer, pointer]
    batch.TavrelBatchGroupScatter.restype = None
    batch.TavrelBatchDoublesToSingles.argtypes = [pointer, count, pointer]
    batch.TavrelBatchAddressCodes.argtypes = [pointer, count, count, pointer, pointer, pointer]
    batch.TavrelBatchAddressCodes.restype = ctypes.c_int64
    batch.TavrelBatchDoublesToSingles.restype = ctypes.c_int64
    return batch


library_path: str = str(_chosen_path())
_library = _load_library(Path(library_path))
tavrel_filter = _library.TavrelFilter
tavrel_oscillator = _library.TavrelOscillator
# The batch entry's own copy of the routines (many series per vector, the
# same bits) unless another library was named: then its two functions.
filter_address = ctypes.cast(tavrel_filter, ctypes.c_void_p).value \
    if os.environ.get("TAVREL_LIBRARY") else None
oscillator_address = ctypes.cast(tavrel_oscillator, ctypes.c_void_p).value \
    if os.environ.get("TAVREL_LIBRARY") else None
_batch = _load_batch()
batch_series = _batch.TavrelBatchSeries
batch_one = _batch.TavrelBatchOne
batch_columns = _batch.TavrelBatchColumns
batch_group_rows = _batch.TavrelBatchGroupRows
batch_group_scatter = _batch.TavrelBatchGroupScatter
batch_doubles_to_singles = _batch.TavrelBatchDoublesToSingles
batch_address_codes = _batch.TavrelBatchAddressCodes
