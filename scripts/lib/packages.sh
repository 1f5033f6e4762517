# Sourced by the scripts: makes sure the Debian packages of a group, listed in
# scripts/packages/GROUP.txt, are installed. Missing ones are installed with
# apt-get (as root, or through sudo); with TAVREL_NO_INSTALL=1 they are only
# named.
#   tavrel_require GROUP...   install what is missing, or stop the script
#   tavrel_offer GROUP...     the same, but return 1 instead of stopping

TAVREL_PACKAGES_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/../packages" && pwd)"

tavrel_packages() {
    local group
    for group in "$@"; do
        sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "${TAVREL_PACKAGES_DIR}/${group}.txt"
    done
}

tavrel_missing_packages() {
    local package
    for package in $(tavrel_packages "$@"); do
        dpkg-query -W -f='${Status}\n' "${package}" 2>/dev/null | grep -q ' installed$' ||
            echo "${package}"
    done
}

tavrel_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "tavrel: need root (or sudo) to run: $*" >&2
        return 1
    fi
}

tavrel_install() {
    local missing
    missing=$(tavrel_missing_packages "$@" | tr '\n' ' ')
    [ -n "${missing}" ] || return 0
    if [ "${TAVREL_NO_INSTALL:-0}" = 1 ]; then
        echo "tavrel: missing Debian packages for $*: ${missing}(TAVREL_NO_INSTALL=1: not installing)" >&2
        return 1
    fi
    echo "tavrel: installing Debian packages for $*: ${missing}" >&2
    local architecture
    for architecture in $(tr ' ' '\n' <<<"${missing}" | sed -n 's/.*:\(.*\)$/\1/p' | sort -u); do
        if [ "${architecture}" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "${architecture}"; then
            tavrel_as_root dpkg --add-architecture "${architecture}" || return 1
            tavrel_as_root apt-get update -q || return 1
        fi
    done
    # shellcheck disable=SC2086
    tavrel_as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends ${missing} >/dev/null ||
        { tavrel_as_root apt-get update -q >/dev/null &&
          tavrel_as_root env DEBIAN_FRONTEND=noninteractive \
              apt-get install -y -q --no-install-recommends ${missing} >/dev/null; }
}

tavrel_require() {
    tavrel_install "$@" || { echo "tavrel: cannot go on without the packages above" >&2; exit 1; }
}

tavrel_offer() {
    tavrel_install "$@"
}
