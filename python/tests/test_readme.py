"""The README's Python quick start as a user pastes it. This suite has made a
venv and installed the package (from its sdist) as the first two lines do;
the last line is run here, by that venv's Python, and must print what the
README shows."""
import re
import shlex
import subprocess
import sys

from conftest import SOURCE_ROOT


def block(name):
    text = (SOURCE_ROOT / "README.md").read_text(encoding="utf-8")
    found = re.search(r"<!-- quick start: %s -->\n```[a-z]*\n(.*?)^```" % re.escape(name), text,
                      re.DOTALL | re.MULTILINE)
    assert found, f"README.md: no block after <!-- quick start: {name} -->"
    return found.group(1)


def test_the_python_quick_start_prints_what_the_readme_shows(tmp_path):
    lines = block("python").splitlines()
    assert lines[:2] == ["/usr/bin/python3 -m venv --system-site-packages venv",
                         "venv/bin/pip install --no-build-isolation --no-index ."]
    command = lines[2]
    assert command.startswith("venv/bin/python ")
    command = shlex.quote(sys.executable) + command[len("venv/bin/python"):]
    ran = subprocess.run(command, shell=True, cwd=tmp_path, capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout == block("python output")
