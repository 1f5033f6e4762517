"""The installed package: where it runs from, which library it loads, its
version, type hints and docstring examples."""
import ast
import doctest
import importlib
import importlib.metadata
import os
import pkgutil
import pydoc
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import tavrel
import tavrel._frames
import tavrel._routines
from conftest import SOURCE_ROOT

PACKAGE_DIR = Path(tavrel.__file__).resolve().parent

CHECK = """
import sysconfig, tavrel
print(tavrel.__file__)
print(tavrel.library_path)
print(*tavrel.filter([1, 2, 3, 4, 5, 6])[4:])
print(sysconfig.get_paths()["platlib"])
"""


def run_python(code, cwd, **settings):
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("TAVREL_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    environment.update(settings)
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=environment,
                          capture_output=True, text=True, timeout=60)


def test_works_outside_the_source_tree_with_its_own_library(tmp_path):
    done = run_python(CHECK, tmp_path)
    assert done.returncode == 0, done.stderr
    module, library, values, site_packages = done.stdout.splitlines()
    assert Path(module).parent == PACKAGE_DIR == Path(site_packages) / "tavrel"
    assert SOURCE_ROOT / "python" not in PACKAGE_DIR.parents
    assert Path(library) == PACKAGE_DIR / Path(library).name
    assert Path(library).name.startswith(("libTavrelFilter.so.1", "TavrelFilter.dll"))
    assert values == "1.4714236 2.711626"


def test_tavrel_library_names_another_copy(tmp_path):
    copy = tmp_path / "elsewhere" / "TavrelFilter-copy.so"
    copy.parent.mkdir()
    shutil.copyfile(tavrel.library_path, copy)
    done = run_python(CHECK, tmp_path, TAVREL_LIBRARY=str(copy))
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[1:3] == [str(copy), "1.4714236 2.711626"]


def test_a_missing_tavrel_library_fails_the_import_naming_it(tmp_path):
    missing = tmp_path / "nowhere.so"
    done = run_python("import tavrel", tmp_path, TAVREL_LIBRARY=str(missing))
    assert done.returncode != 0
    assert f"no shared library at {missing} (named by TAVREL_LIBRARY)" in done.stderr


def test_version_is_the_cmake_projects():
    cmake = (SOURCE_ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    version = re.search(r"project\(TavrelFilter VERSION ([0-9.]+)", cmake).group(1)
    assert tavrel.__version__ == version == importlib.metadata.version("tavrel")


def test_ships_type_hints():
    assert (PACKAGE_DIR / "py.typed").is_file()


@pytest.mark.parametrize("module", [tavrel, tavrel._routines, tavrel._frames],
                         ids=lambda module: module.__name__)
def test_docstring_examples(module):
    assert doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE).failed == 0


def installed_file(name):
    distribution = importlib.metadata.distribution("tavrel")
    return next(Path(distribution.locate_file(file)) for file in distribution.files
                if file.name == name and "dist-info" in str(file))


def test_metadata_licence_description_and_wheel_tag():
    metadata = importlib.metadata.metadata("tavrel")
    licence = (SOURCE_ROOT / "LICENSE").read_text(encoding="utf-8")
    assert licence.startswith("MIT License")
    assert metadata["License"] == "MIT"
    assert "License :: OSI Approved :: MIT License" in metadata.get_all("Classifier")
    assert installed_file("LICENSE").read_text(encoding="utf-8") == licence
    description = (SOURCE_ROOT / "python" / "README.md").read_text(encoding="utf-8")
    assert metadata.get_payload().strip() == description.strip()
    assert len(description) < 4000
    tags = [line.split(": ")[1] for line in
            installed_file("WHEEL").read_text(encoding="ascii").splitlines()
            if line.startswith("Tag: ")]
    assert len(tags) == 1 and tags[0].startswith("py3-none-") and tags[0] != "py3-none-any"


def test_ships_its_batch_entry_in_a_folder_of_its_own():
    names = {path.name for path in (PACKAGE_DIR / "native").iterdir()}
    assert {"libTavrelBatch.so", "TavrelBatch.dll", "libTavrelBatch.dylib"} & names


def test_the_modules_import_one_another_without_a_circle():
    imports = {}
    for path in PACKAGE_DIR.glob("*.py"):
        tree = ast.parse(path.read_text(encoding="utf-8"))
        imports[path.stem] = {node.module for node in ast.walk(tree)
                              if isinstance(node, ast.ImportFrom) and node.level == 1
                              and node.module}

    def circle_from(module, path):
        for imported in sorted(imports.get(module, ())):
            if imported in path:
                return path[path.index(imported):] + [imported]
            found = circle_from(imported, path + [imported])
            if found:
                return found
        return None

    for module in sorted(imports):
        assert circle_from(module, [module]) is None, " -> ".join(circle_from(module, [module]))


def test_help_lists_only_modules_that_import():
    listed = [module.name for module in pkgutil.iter_modules(tavrel.__path__)]
    assert "_routines" in listed
    for name in listed:
        importlib.import_module(f"tavrel.{name}")
    assert "libTavrelBatch" not in pydoc.render_doc(tavrel)


def test_an_editable_install_finds_its_library(tmp_path):
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, timeout=120)
    python = venv / "bin" / "python"
    done = subprocess.run([str(python), "-m", "pip", "install", "--quiet", "--no-build-isolation",
                           "--no-index", "-e", str(SOURCE_ROOT)], capture_output=True, text=True,
                          timeout=600)
    assert done.returncode == 0, done.stderr
    check = subprocess.run([str(python), "-c", CHECK], cwd=tmp_path, capture_output=True,
                           text=True, timeout=60)
    assert check.returncode == 0, check.stderr
    module, library, values, _ = check.stdout.splitlines()
    assert Path(module) == SOURCE_ROOT / "python" / "tavrel" / "__init__.py"
    assert Path(library).parent == SOURCE_ROOT / "build" / "python" / "lib"
    assert values == "1.4714236 2.711626"
