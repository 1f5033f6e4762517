#!/usr/bin/env bash
# The Python package: pip installs the repository offline into a fresh venv
# (which sees Debian's numpy, pandas and Dask), then pytest runs its tests
# from a directory outside the source tree, against the installed copy.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_require build python

root=$(pwd)
venv="${root}/build/python-venv"
rm -rf "${venv}" build/python
/usr/bin/python3 -m venv --system-site-packages "${venv}"
"${venv}/bin/pip" install --quiet --no-build-isolation --no-index "${root}"

outside=$(mktemp -d)
trap 'rm -rf "${outside}"' EXIT
cd "${outside}"
"${venv}/bin/python" -m pytest -q -p no:cacheprovider "${root}/python/tests"
