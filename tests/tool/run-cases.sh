#!/bin/sh
# Runs the byte-pinned tool cases under tests/tool/cases (or the folders
# given) with the built tool: tests/tool/run-cases.sh TOOL [CASE_DIR...]
# TAVREL_UPDATE_CASES=1 writes what the tool produced into the case instead.
set -u
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); shift
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here"/cases/*/*/
failed=0
for case in "$@"; do
    case=${case%/}
    name=${case#"$here"/cases/}
    work=$(mktemp -d)
    (cd "$case" && find . -type f ! -name cmd ! -name expout ! -name experr ! -name expstatus ! -path './expected/*' \
        -exec cp --parents {} "$work" \;)
    (cd "$work" && find . -type f | sort > "$work.before")
    status=0
    (cd "$work" && export LC_ALL=C TZ=UTC && tavrel() { "$tool" "$@"; } && eval "$(cat "$case/cmd")") \
        > "$work.out" 2> "$work.err" < /dev/null || status=$?
    (cd "$work" && find . -type f | sort > "$work.after")
    if [ "${TAVREL_UPDATE_CASES:-}" = 1 ]; then
        if [ -s "$work.out" ]; then cp "$work.out" "$case/expout"; else rm -f "$case/expout"; fi
        if [ -s "$work.err" ]; then cp "$work.err" "$case/experr"; else rm -f "$case/experr"; fi
        if [ "$status" != 0 ]; then echo "$status" > "$case/expstatus"; else rm -f "$case/expstatus"; fi
        rm -rf "$case/expected"
        for f in $(comm -13 "$work.before" "$work.after"); do
            mkdir -p "$(dirname "$case/expected/$f")"; cp "$work/$f" "$case/expected/$f"; done
    else
        bad=""
        if [ -f "$case/expout" ]; then cmp -s "$work.out" "$case/expout" || bad="$bad stdout"; else [ -s "$work.out" ] && bad="$bad stdout"; fi
        if [ -f "$case/experr" ]; then cmp -s "$work.err" "$case/experr" || bad="$bad stderr"; else [ -s "$work.err" ] && bad="$bad stderr"; fi
        [ "$status" = "$(cat "$case/expstatus" 2>/dev/null || echo 0)" ] || bad="$bad status($status)"
        for f in $(comm -13 "$work.before" "$work.after"); do
            cmp -s "$work/$f" "$case/expected/$f" 2>/dev/null || bad="$bad $f"; done
        [ -d "$case/expected" ] && for f in $(cd "$case/expected" && find . -type f); do
            [ -f "$work/$f" ] || bad="$bad missing:$f"; done
        if [ -n "$bad" ]; then echo "FAIL $name:$bad"; failed=$((failed + 1)); else echo "ok   $name"; fi
    fi
    rm -rf "$work" "$work.before" "$work.after" "$work.out" "$work.err"
done
[ "$failed" = 0 ]
