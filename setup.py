"""Builds the shared libraries (TavrelFilter, TavrelStream) with our CMake,
and the package's batch entry (python/native) beside them, and ships all
three inside the package.

The version is the CMake project's; pip runs this with --no-build-isolation,
so setuptools and wheel come from the system. Everything is built under
build/python; nothing else is written into the source tree.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist
from wheel.bdist_wheel import bdist_wheel

ROOT = Path(__file__).resolve().parent
BUILD_ROOT = Path("build") / "python"
# Where an editable install's package finds both libraries.
LIBRARY_DIR = ROOT / BUILD_ROOT / "lib"
(ROOT / BUILD_ROOT).mkdir(parents=True, exist_ok=True)  # egg_info writes there


def cmake_project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*TavrelFilter\s+VERSION\s+([0-9][0-9.]*)", text)
    if match is None:
        raise RuntimeError("CMakeLists.txt: no VERSION in project(TavrelFilter ...)")
    return match.group(1)


def library_file_names():
    if sys.platform == "win32":
        return "TavrelFilter.dll", "TavrelStream.dll", "TavrelBatch.dll"
    if sys.platform == "darwin":
        return "libTavrelFilter.1.dylib", "libTavrelStream.1.dylib", "libTavrelBatch.dylib"
    return "libTavrelFilter.so.1", "libTavrelStream.so.1", "libTavrelBatch.so"


def cmake_build(source, build_dir, targets, *options):
    configure = ["cmake", "-S", str(source), "-B", str(build_dir),
                 "-DCMAKE_BUILD_TYPE=Release", *options]
    # Ninja where there is one and the caller has not chosen: CMake's own
    # default, Make, is not on every machine that has CMake.
    if "CMAKE_GENERATOR" not in os.environ and shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    parallel = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    subprocess.run(configure, check=True)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", *targets.split(),
                    "--parallel", parallel], check=True)


class BuildWithLibrary(build_py):
    """build_py, plus the libraries (and the version) into the package."""

    def run(self):
        super().run()
        package_dir = Path(self.build_lib) / "tavrel"
        package_dir.mkdir(parents=True, exist_ok=True)
        library, stream, batch = self.build_libraries()
        shutil.copyfile(library, package_dir / library.name)
        shutil.copyfile(stream, package_dir / stream.name)
        # A folder without __init__.py, so that help(tavrel) does not list the
        # batch entry as a module (BATCH_FOLDER in _library.py).
        (package_dir / "native").mkdir(exist_ok=True)
        shutil.copyfile(batch, package_dir / "native" / batch.name)
        (package_dir / "_version.py").write_text(
            f'__version__ = "{cmake_project_version()}"\n', encoding="utf-8")

    def build_libraries(self):
        library_name, stream_name, batch_name = library_file_names()
        library_build = ROOT / BUILD_ROOT / "cmake"
        batch_build = ROOT / BUILD_ROOT / "batch"
        cmake_build(ROOT, library_build, "TavrelFilter TavrelStream", "-DTAVREL_BUILD_TESTS=OFF",
                    "-DTAVREL_BUILD_BENCHMARKS=OFF", "-DTAVREL_BUILD_TOOL=OFF",
                    "-DTAVREL_INSTALL=OFF")
        cmake_build(ROOT / "python" / "native", batch_build, "TavrelBatch")
        LIBRARY_DIR.mkdir(parents=True, exist_ok=True)
        # The SONAME link resolves to the versioned file; the copies are plain files.
        built = [(library_build / library_name).resolve(strict=True),
                 (library_build / stream_name).resolve(strict=True),
                 (batch_build / batch_name).resolve(strict=True)]
        copies = []
        for path, name in zip(built, (library_name, stream_name, batch_name)):
            shutil.copyfile(path, LIBRARY_DIR / name)
            copies.append(LIBRARY_DIR / name)
        return copies


class PlatformDistribution(Distribution):
    """A wheel for this platform only: it carries native libraries."""

    def has_ext_modules(self):
        return True


class AnyPythonWheel(bdist_wheel):
    """py3-none-<platform>: the libraries are plain C, loaded through ctypes,
    so one wheel serves every Python 3 of the platform."""

    def get_tag(self):
        _, _, platform = super().get_tag()
        libraries = [LIBRARY_DIR / name for name in library_file_names()]
        # An editable install asks for its tag before the libraries are built;
        # its wheel never leaves this machine, so the plain tag does.
        if platform.startswith("linux_") and all(library.exists() for library in libraries):
            platform = f"manylinux_2_{glibc_minor_needed(libraries)}_{platform[len('linux_'):]}"
        return "py3", "none", platform


def glibc_minor_needed(libraries):
    """N of the newest GLIBC_2.N the libraries' symbols are bound to; 17 at
    least, the oldest glibc the manylinux tools still build for."""
    newest = 17
    for library in libraries:
        table = subprocess.run(["objdump", "-T", str(library)], check=True,
                               capture_output=True, text=True).stdout
        for minor in re.findall(r"\(GLIBC_2\.([0-9]+)", table):
            newest = max(newest, int(minor))
    return newest


class SourceOnlySdist(sdist):
    """The sdist without the egg-info that egg_info keeps under build/: its
    own PKG-INFO at the top says the same."""

    def make_release_tree(self, base_dir, files):
        kept = [name for name in files if not Path(name).is_relative_to(BUILD_ROOT)]
        super().make_release_tree(base_dir, kept)


setup(
    version=cmake_project_version(),
    distclass=PlatformDistribution,
    cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": AnyPythonWheel,
              "sdist": SourceOnlySdist},
    options={"build": {"build_base": str(BUILD_ROOT / "setuptools")},
             "egg_info": {"egg_base": str(BUILD_ROOT)}},
)
