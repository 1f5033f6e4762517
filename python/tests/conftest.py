import ctypes
from pathlib import Path

import numpy as np
import pytest

import tavrel

SOURCE_ROOT = Path(__file__).resolve().parents[2]


class RawLibrary:
    """The shared library the package loaded, called straight through ctypes."""

    def __init__(self, path):
        self._library = ctypes.CDLL(path)
        singles = ctypes.POINTER(ctypes.c_float)
        self._library.TavrelFilter.argtypes = (singles, ctypes.c_int32, ctypes.c_int32, singles)
        self._library.TavrelOscillator.argtypes = (singles, ctypes.c_int32, ctypes.c_int32,
                                                   ctypes.c_int32, singles)

    @staticmethod
    def _pointer(array):
        return array.ctypes.data_as(ctypes.POINTER(ctypes.c_float))

    def filter(self, singles, period, prefill=np.nan):
        result = np.full(len(singles), prefill, dtype=np.float32)
        self._library.TavrelFilter(self._pointer(singles), period, len(singles),
                                   self._pointer(result))
        return result

    def oscillator(self, singles, period, hp_period, prefill=np.nan):
        result = np.full(len(singles), prefill, dtype=np.float32)
        self._library.TavrelOscillator(self._pointer(singles), period, hp_period, len(singles),
                                       self._pointer(result))
        return result


@pytest.fixture(scope="session")
def raw():
    return RawLibrary(tavrel.library_path)


def bits(values):
    """The float32 bits, for comparisons in which NaN equals NaN of the same bits."""
    return np.asarray(values, dtype=np.float32).view(np.uint32)


@pytest.fixture(scope="session")
def dask_client():
    distributed = pytest.importorskip("distributed")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                       host="127.0.0.1", dashboard_address="127.0.0.1:0")
    client = distributed.Client(cluster)
    yield client
    client.close()
    cluster.close()
