#!/usr/bin/env bash
# check-no-early-exit-pipes.sh SCRIPT...: fails when a script pipes into a
# reader that may stop before the writer is done (grep -q, grep -m, head).
# Under pipefail the writer, killed by the closed pipe, then fails the
# pipeline at random, whatever it printed.
set -euo pipefail
early='(^|[^|])\|[[:space:]]*(head([[:space:]]|$)|grep[[:space:]]+(-[a-zA-Z]*[qm]|--quiet|--silent|--max-count))'
status=0
for script in "$@"; do
    # A line ending in a pipe is joined to the next, where its reader is.
    found=$(sed -e ':a' -e '/|[[:space:]]*$/{N;s/\n/ /;ba;}' "${script}" | grep -E "${early}") || continue
    echo "${script}: a pipe into a reader that stops early:"
    sed 's/^/    /' <<<"${found}"
    status=1
done
exit "${status}"
