#!/usr/bin/env bash
# Release packages of the checked-out commit, into dist/:
#   TavrelFilter-<version>-windows.zip      both Windows DLLs, import libraries, header, tavrel.exe
#   tavrel_<version>_amd64.deb               tool, library, header, pkg-config, CMake package
#   TavrelFilter-<version>-Linux-x86_64.tar.gz   the same, relocatable
#   TavrelFilter-<version>-source.tar.gz     the whole project at the commit
#   tavrel-<version>.tar.gz, tavrel-<version>-*.whl   the Python sdist and wheel
#   tavrel-<version>.tgz                     the npm tarball
#   SHA256SUMS
# Everything is built from a clean export of the commit (uncommitted changes
# never enter), with SOURCE_DATE_EPOCH the commit's time and explicit modes
# for every archive member, so two runs give the same bytes, whatever the
# builder's umask.
#   scripts/release.sh [--out DIR]      build into DIR (default dist/)
#   scripts/release.sh --verify         build twice in two temporary folders,
#                                       the second under umask 002, compare,
#                                       then keep the first in dist/
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

root=$(pwd)
out="${root}/dist"
verify=0
while [ $# -gt 0 ]; do
    case "$1" in
        --verify) verify=1 ;;
        --out) out=$(realpath -m "$2"); shift ;;
        *) echo "usage: scripts/release.sh [--verify] [--out DIR]" >&2; exit 2 ;;
    esac
    shift
done

umask 022
tavrel_require release
# Debian's own nodejs comes without npm; a Node.js that brings its own conflicts with Debian's npm.
command -v npm >/dev/null || tavrel_require web-npm
commit=$(git rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "${commit}")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: uncommitted changes are not in the release (built from ${commit})" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
log() { echo "release: $*" >&2; }

# Folders 0755, files 0644, or 0755 when executable: what the umask gave
# them does not enter an archive.
fix_modes() {
    find "$1" -type d -exec chmod 0755 {} +
    find "$1" -type f -perm /111 -exec chmod 0755 {} +
    find "$1" -type f ! -perm /111 -exec chmod 0644 {} +
}

# CPack writes archive members in the order the file system lists them; these
# write them again sorted by name, with the commit's time and root as owner.
normalise_tar_gz() {
    local archive=$1 unpacked
    unpacked=$(mktemp -d)
    tar -xzf "${archive}" -C "${unpacked}"
    fix_modes "${unpacked}"
    (cd "${unpacked}" && find . -mindepth 1 -maxdepth 1 -printf '%P\0' | sort -z |
        tar --null --files-from=- --sort=name --mtime="@${SOURCE_DATE_EPOCH}" --owner=0 --group=0 \
            --numeric-owner --format=gnu -cf - | gzip -9n >"${archive}")
    rm -rf "${unpacked}"
}
normalise_zip() {
    local archive=$1 unpacked
    unpacked=$(mktemp -d)
    unzip -q "${archive}" -d "${unpacked}"
    rm "${archive}"
    fix_modes "${unpacked}"
    find "${unpacked}" -exec touch --no-dereference --date="@${SOURCE_DATE_EPOCH}" {} +
    (cd "${unpacked}" && find . -mindepth 1 -printf '%P\n' | sort | zip -qX -@ "${archive}")
    rm -rf "${unpacked}"
}

# The wheel's members keep their bytes, names, times and order; only their
# modes are set, as fix_modes sets them (RECORD holds no modes).
normalise_wheel() {
    /usr/bin/python3 - "$1" <<'PY'
import shutil, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as source, zipfile.ZipFile(path + ".new", "w") as target:
    for member in source.infolist():
        mode = 0o755 if member.is_dir() or (member.external_attr >> 16) & 0o111 else 0o644
        kind = 0o040000 if member.is_dir() else 0o100000
        member.external_attr = ((kind | mode) << 16) | (0x10 if member.is_dir() else 0)
        target.writestr(member, source.read(member), compress_type=member.compress_type)
shutil.move(path + ".new", path)
PY
}

# The .deb's ar members (CPack writes them with the umask's modes) get 0644;
# every other header field and byte stays.
normalise_deb() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
if data[:8] != b"!<arch>\n":
    sys.exit(path + ": not an ar archive")
at = 8
while at < len(data):
    header = data[at:at + 60]
    if len(header) < 60 or header[58:60] != b"`\n":
        sys.exit(path + ": a truncated ar member header")
    data[at + 40:at + 48] = b"100644  "
    at += 60 + int(header[48:58])
    at += at % 2
open(path, "wb").write(data)
PY
}

# build_release WORK DEST: every package of the commit, built inside WORK, into DEST.
# Names the packages it could not make in WORK/failed.
build_release() {
    local work=$1 dest=$2 src="$1/src" build="$1/build" failed=()
    mkdir -p "${src}" "${dest}"
    git archive "${commit}" | tar -x -C "${src}"
    # No build folder's name in any binary.
    local flags="-ffile-prefix-map=${src}=. -ffile-prefix-map=${build}=."
    # The export has no .git: the commit that tavrel --version names is given.
    local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF
                  "-DTAVREL_COMMIT=$(git rev-parse --short=12 "${commit}")"
                  -DTAVREL_BUILD_BENCHMARKS=OFF -DTAVREL_REQUIRE_PARTS=ON
                  "-DCMAKE_CXX_FLAGS=${flags}")

    log "Linux build (.deb and .tar.gz)"
    # Hardened as Debian's packages are: fortified libc calls, and relocations
    # bound at start and then read-only. The libraries name libc, as every
    # shared library in Debian must, though they call nothing in it (-Wl,: g++
    # itself moves a -lc to the end, where --as-needed drops it).
    local hardening=("-DCMAKE_CXX_FLAGS=${flags} -D_FORTIFY_SOURCE=2"
                     "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now"
                     "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,relro,-z,now -Wl,--no-as-needed,-lc")
    # Linked with the RUNPATH it is installed with: the build folder would
    # otherwise enter the tool's build ID.
    cmake -S "${src}" -B "${build}/linux" "${common[@]}" "${hardening[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
          -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON >/dev/null
    cmake --build "${build}/linux" >/dev/null
    (cd "${build}/linux" && cpack >/dev/null)
    cp "${build}"/linux/tavrel_*.deb "${build}"/linux/TavrelFilter-*-Linux-*.tar.gz "${dest}/"
    normalise_deb "$(echo "${dest}"/tavrel_*.deb)"
    normalise_tar_gz "$(echo "${dest}"/TavrelFilter-*-Linux-*.tar.gz)"

    log "Windows builds (.zip)"
    local architecture
    # Stripped: the runtime's debug information would be three quarters of each DLL.
    for architecture in i686 x86_64; do
        cmake -S "${src}" -B "${build}/${architecture}" "${common[@]}" \
              "-DCMAKE_SHARED_LINKER_FLAGS=-s" "-DCMAKE_EXE_LINKER_FLAGS=-s" \
              "-DCMAKE_TOOLCHAIN_FILE=${src}/cmake/${architecture}-w64-mingw32.cmake" >/dev/null
        cmake --build "${build}/${architecture}" >/dev/null
    done
    (cd "${build}" && TAVREL_X86_BUILD="${build}/i686" TAVREL_X64_BUILD="${build}/x86_64" \
        cpack --config "${src}/cmake/packaging/WindowsKit.cpack.cmake" >/dev/null)
    cp "${build}"/x86_64/package/TavrelFilter-*-windows.zip "${dest}/"
    normalise_zip "$(echo "${dest}"/TavrelFilter-*-windows.zip)"

    log "source tarball (git archive)"
    local version
    version=$(sed -n 's/^project(TavrelFilter VERSION \([0-9.]*\).*/\1/p' "${src}/CMakeLists.txt")
    # The whole project as committed; tar.umask, whose default is 0002, set as fix_modes sets modes.
    git -c tar.umask=0022 archive --format=tar --prefix="TavrelFilter-${version}/" "${commit}" |
        gzip -9n >"${dest}/TavrelFilter-${version}-source.tar.gz"

    log "Python sdist and wheel (python -m build)"
    if ! (cd "${src}" && /usr/bin/python3 -m build --no-isolation --outdir "${dest}" . \
              >"${work}/python.log" 2>&1); then
        log "the Python sdist and wheel could not be built; the end of ${work##*/}/python.log:"
        tail -n 5 "${work}/python.log" | sed 's/^/    /' >&2
        failed+=("python")
    fi
    # setuptools writes the sdist's members with the time of the build.
    local sdist
    for sdist in "${dest}"/tavrel-*.tar.gz; do
        [ -e "${sdist}" ] && normalise_tar_gz "${sdist}"
    done
    local wheel
    for wheel in "${dest}"/tavrel-*.whl; do
        [ -e "${wheel}" ] && normalise_wheel "${wheel}"
    done

    log "npm tarball (npm pack)"
    # prepack builds dist/ with the package's own build tools (esbuild, from its lock file).
    if ! (cd "${src}/js" && npm ci --no-audit --no-fund >"${work}/npm.log" 2>&1 &&
          npm pack --pack-destination "${dest}" >>"${work}/npm.log" 2>&1); then
        log "npm pack failed; the end of its log:"
        tail -n 5 "${work}/npm.log" | sed 's/^/    /' >&2
        failed+=("npm")
    # Listed to a file first: grep -q stops at the first match, and under
    # pipefail tar, killed writing the rest, would fail the test.
    elif ! tar -tzf "${dest}"/tavrel-*.tgz >"${work}/npm-files" ||
         ! grep -qx 'package/dist/index.js' "${work}/npm-files"; then
        log "the npm tarball holds no dist/index.js (nothing builds js/dist before npm pack)"
        failed+=("npm")
    fi

    (cd "${dest}" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort |
        xargs sha256sum >SHA256SUMS)
    echo "${failed[*]}" >"${work}/failed"
}

# The artefacts of DIR with their sizes and hashes.
list_artefacts() {
    local file
    (cd "$1" && for file in $(ls); do
        printf '%10s  %s  %s\n' "$(stat -c %s "${file}")" "$(sha256sum "${file}" | cut -c1-16)" "${file}"
    done)
}

if [ "${verify}" -eq 1 ]; then
    build_release "${work}/first" "${work}/first/dist"
    # Another umask must not change a byte.
    (umask 002 && build_release "${work}/second" "${work}/second/dist")
    # A package either build could not make is not released.
    failed=$(cat "${work}/first/failed" "${work}/second/failed" | tr ' ' '\n' | sed '/^$/d' | sort -u |
             paste -sd ' ')
    log "comparing the two builds"
    same=yes
    if ! diff <(cd "${work}/first/dist" && ls) <(cd "${work}/second/dist" && ls) >&2; then
        same=no
    fi
    for file in $(cd "${work}/first/dist" && ls); do
        if ! cmp -s "${work}/first/dist/${file}" "${work}/second/dist/${file}"; then
            echo "differs: ${file}"
            same=no
        fi
    done
    built="${work}/first/dist"
else
    build_release "${work}/build" "${work}/build/dist"
    failed=$(cat "${work}/build/failed")
    built="${work}/build/dist"
fi

rm -rf "${out}"
mkdir -p "$(dirname "${out}")"
cp -r "${built}" "${out}"
echo "artefacts of ${commit:0:12} in ${out} (bytes, sha256):"
list_artefacts "${out}"
if [ "${verify}" -eq 1 ]; then
    echo "reproducible: ${same}"
fi
if [ -n "${failed}" ]; then
    echo "NOT BUILT: ${failed} (see above)"
    exit 1
fi
[ "${verify}" -eq 0 ] || [ "${same}" = yes ]
