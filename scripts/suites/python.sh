#!/usr/bin/env bash
# The Python package, offline, against Debian's numpy, pandas and Dask: flake8
# (.flake8) over python/;
# python -m build makes the sdist and, from it, the wheel (tagged for any
# Python 3 of the platform); pip installs the sdist into a fresh venv; mypy
# checks the installed package's hints, and a client of them; pytest runs the tests from outside
# the source tree against that copy (the editable install is one of them).
# Nothing may appear in the source tree outside build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_require build python

root=$(pwd)
# Lint first: a finding fails the suite before anything is built.
flake8 python
venv="${root}/build/python-venv"
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
# The tests and the sources the editable install imports would leave their
# bytecode in python/; the system's packages keep theirs, compiled at install.
export PYTHONDONTWRITEBYTECODE=1

outside_build() {
    if git -C "${root}" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "${root}" status --porcelain --ignored --untracked-files=all | grep -Ev '^.. "?build/' || true
    fi
}
before=$(outside_build)

rm -rf "${venv}" build/python
/usr/bin/python3 -m build --no-isolation --outdir "${work}/dist" "${root}" >"${work}/build.log" 2>&1 ||
    { cat "${work}/build.log"; exit 1; }
platform=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_platform().replace("-", "_").replace(".", "_"))')
# On Linux the wheel carries a manylinux tag for the glibc its libraries need.
case "${platform}" in
    linux_*) tag="manylinux_2_*_${platform#linux_}" ;;
    *) tag="${platform}" ;;
esac
wheels=("${work}"/dist/tavrel-*-py3-none-${tag}.whl)
[ -f "${wheels[0]}" ] || { echo "python: no py3-none-${tag} wheel in: $(ls "${work}/dist")"; exit 1; }

/usr/bin/python3 -m venv --system-site-packages "${venv}"
"${venv}/bin/pip" install --quiet --no-build-isolation --no-index "${work}"/dist/tavrel-*.tar.gz
(cd "${work}" && "${venv}/bin/python" -m mypy --strict --no-incremental -p tavrel)
# A client's view of those hints: its calls type-check, and its wrong ones are caught.
(cd "${work}" && "${venv}/bin/python" -m mypy --strict --no-incremental \
    "${root}/python/tests/typing/client.py")

(cd "${work}" && "${venv}/bin/python" -m pytest -q -p no:cacheprovider "${root}/python/tests")

after=$(outside_build)
if [ "${before}" != "${after}" ]; then
    echo "python: the build wrote into the source tree outside build/:"
    diff <(echo "${before}") <(echo "${after}") || true
    exit 1
fi
