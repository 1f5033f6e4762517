# Sourced by the scripts: makes sure the Debian packages of a group, listed in
# scripts/packages/GROUP.txt, are installed. Missing ones are installed with
# apt-get (as root, or through sudo); with TAVREL_NO_INSTALL=1 they are only
# named.
#   tavrel_require GROUP...   install what is missing, or stop the script
#   tavrel_offer GROUP...     the same, but return 1 instead of stopping
# A group file lists one package a line; its first line, a comment, says what
# the group is for; a line `@OTHER` takes in the group OTHER.

TAVREL_PACKAGES_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../packages" && pwd)"

tavrel_group_file() {
    local file="${TAVREL_PACKAGES_DIR}/$1.txt"
    [ -f "${file}" ] || { echo "tavrel: no package group $1 (${file})" >&2; return 1; }
    echo "${file}"
}

tavrel_packages() {
    local group file entry
    for group in "$@"; do
        file=$(tavrel_group_file "${group}") || return 1
        for entry in $(sed -e 's/#.*//' "${file}"); do
            if [[ "${entry}" == @* ]]; then
                tavrel_packages "${entry#@}" || return 1
            else
                echo "${entry}"
            fi
        done
    done
}

tavrel_purposes() {
    local group
    for group in "$@"; do
        sed -n '1s/^# *//p' "$(tavrel_group_file "${group}")"
    done | paste -sd ';' | sed 's/;/; /g'
}

tavrel_missing_packages() {
    local packages package
    packages=$(tavrel_packages "$@") || return 1
    for package in ${packages}; do
        [[ "$(dpkg-query -W -f='${Status}' "${package}" 2>/dev/null)" == *' installed' ]] ||
            echo "${package}"
    done
}

tavrel_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

tavrel_apt_get() {
    tavrel_as_root env DEBIAN_FRONTEND=noninteractive apt-get -q "$@" >/dev/null
}

# wine32:i386, libgtest-dev:arm64 and the like: the package's architecture is
# added when missing (the next apt-get update then fetches its package list).
tavrel_add_architectures_for() {
    local architecture native
    native=$(dpkg --print-architecture)
    for architecture in $(tr ' ' '\n' <<<"$*" | sed -n 's/.*:\(.*\)$/\1/p' | sort -u); do
        [ "${architecture}" = "${native}" ] && continue
        grep -qx "${architecture}" <<<"$(dpkg --print-foreign-architectures)" && continue
        if [ "${architecture}" = i386 ] && [ "${native}" != amd64 ]; then
            echo "tavrel: i386 packages cannot be installed on ${native}" >&2
            return 1
        fi
        tavrel_as_root dpkg --add-architecture "${architecture}" >&2 || return 1
        echo added
    done
}

tavrel_install() {
    local missing added lists
    if ! command -v dpkg-query >/dev/null; then
        echo "tavrel: not a Debian system, not checking for the packages of $* (scripts/packages/)" >&2
        return 0
    fi
    missing=$(tavrel_missing_packages "$@") || return 1
    missing=$(paste -sd ' ' <<<"${missing}")
    [ -n "${missing}" ] || return 0
    if [ "${TAVREL_NO_INSTALL:-0}" = 1 ]; then
        echo "tavrel: missing Debian packages for $(tavrel_purposes "$@"): ${missing}" \
             "(TAVREL_NO_INSTALL=1: not installing)" >&2
        return 1
    fi
    echo "tavrel: installing Debian packages for $(tavrel_purposes "$@"): ${missing}" >&2
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "tavrel: that needs root, or sudo" >&2
        return 1
    fi
    added=$(tavrel_add_architectures_for "${missing}") || return 1
    lists=$(compgen -G '/var/lib/apt/lists/*_Packages*' || true)
    # shellcheck disable=SC2086
    if [ -n "${added}" ] || [ -z "${lists}" ]; then
        tavrel_apt_get update && tavrel_apt_get install -y --no-install-recommends ${missing}
    else
        # Package lists that are out of date name versions the mirror no longer has.
        tavrel_apt_get install -y --no-install-recommends ${missing} 2>/dev/null ||
            { tavrel_apt_get update && tavrel_apt_get install -y --no-install-recommends ${missing}; }
    fi
}

tavrel_require() {
    tavrel_install "$@" || { echo "tavrel: cannot go on without the packages above" >&2; exit 1; }
}

tavrel_offer() {
    tavrel_install "$@"
}
