"""Builds the shared library with our CMake and ships it inside the package.

The version is the CMake project's; pip runs this with --no-build-isolation,
so setuptools and wheel come from the system.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent
BUILD_ROOT = Path("build") / "python"
(ROOT / BUILD_ROOT).mkdir(parents=True, exist_ok=True)


def cmake_project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*TavrelFilter\s+VERSION\s+([0-9][0-9.]*)", text)
    if match is None:
        raise RuntimeError("CMakeLists.txt: no VERSION in project(TavrelFilter ...)")
    return match.group(1)


def library_file_name():
    if sys.platform == "win32":
        return "TavrelFilter.dll"
    if sys.platform == "darwin":
        return "libTavrelFilter.1.dylib"
    return "libTavrelFilter.so.1"


class BuildWithLibrary(build_py):
    """build_py, plus the shared library (and the version) into the package."""

    def run(self):
        super().run()
        package_dir = Path(self.build_lib) / "tavrel"
        package_dir.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(self.build_shared_library(), package_dir / library_file_name())
        (package_dir / "_version.py").write_text(
            f'__version__ = "{cmake_project_version()}"\n', encoding="utf-8")

    def build_shared_library(self):
        build_dir = ROOT / BUILD_ROOT / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir),
                     "-DCMAKE_BUILD_TYPE=Release",
                     "-DTAVREL_BUILD_TESTS=OFF", "-DTAVREL_BUILD_BENCHMARKS=OFF",
                     "-DTAVREL_BUILD_TOOL=OFF"]
        # Ninja where there is one and the caller has not chosen: CMake's own
        # default, Make, is not on every machine that has CMake.
        if "CMAKE_GENERATOR" not in os.environ and shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        parallel = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "TavrelFilter",
                        "--parallel", parallel], check=True)
        # The SONAME link resolves to the versioned file; the copy is a plain file.
        return (build_dir / library_file_name()).resolve(strict=True)


class PlatformDistribution(Distribution):
    """A wheel for this platform only: it carries a native library."""

    def has_ext_modules(self):
        return True


setup(
    version=cmake_project_version(),
    distclass=PlatformDistribution,
    cmdclass={"build_py": BuildWithLibrary},
    options={"build": {"build_base": str(BUILD_ROOT / "setuptools")},
             "egg_info": {"egg_base": str(BUILD_ROOT)}},
)
