#!/usr/bin/env bash
# The tree's formatting and lint, which fail on any difference: clang-format
# (.clang-format) over the C and C++ files git knows, eslint (.eslintrc.json)
# over js/ and web/, flake8 (.flake8) over python/ and tests/. Byte-pinned
# data (tests/tool/cases and the like) holds no C, C++ or Python sources.
set -uo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_offer lint || { echo "lint: cannot install clang-format, eslint and flake8 here"; exit 77; }

failed=0
git ls-files -z '*.c' '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run -Werror || failed=1
# Debian's eslint finds its own modules under /usr/share/nodejs, which a Node.js
# from elsewhere does not search; the default formatter needs one Debian lacks.
NODE_PATH=/usr/share/nodejs eslint --format unix --ext .js,.mjs js web || failed=1
flake8 python tests || failed=1

[ "${failed}" -eq 0 ] && echo "lint: formatting and lint clean"
exit "${failed}"
