#!/usr/bin/env bash
# Release packages of the checked-out commit, into dist/:
#   TavrelFilter-<version>-windows.zip      both Windows DLLs, import libraries, header, tavrel.exe
#   tavrel_<version>_{amd64,arm64}.deb       tool, library, header, pkg-config, CMake package
#   TavrelFilter-<version>-Linux-{x86_64,aarch64}.tar.gz   the same, relocatable; the
#                                            x86-64 one built against Debian 11 (glibc 2.31)
#   TavrelFilter-<version>-source.tar.gz     the whole project at the commit
#   tavrel-<version>.tar.gz, tavrel-<version>-*.whl   the Python sdist, x86-64 and aarch64 wheels
#   tavrel-<version>.tgz                     the npm tarball
#   SHA256SUMS
# Everything is built from a clean export of the commit (uncommitted changes
# never enter), with SOURCE_DATE_EPOCH the commit's time and explicit modes
# for every archive member, so two runs give the same bytes, whatever the
# builder's umask and user.
#   scripts/release.sh [--out DIR]      build into DIR (default dist/)
#   scripts/release.sh --verify         build three times in temporary folders,
#                                       the second under umask 002, the third
#                                       as the user nobody (when run as root),
#                                       compare, then keep the first in dist/
#   scripts/release.sh --build-only DIR build into DIR/dist, naming in
#                                       DIR/failed what could not be built
# The Debian 11 root the x86-64 tarball is built against is made once with
# debootstrap (which needs root, or sudo) and kept in build/release/debian11,
# or where TAVREL_DEBIAN11_ROOT says.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

root=$(pwd)
out="${root}/dist"
verify=0
build_only=
while [ $# -gt 0 ]; do
    case "$1" in
        --verify) verify=1 ;;
        --out) out=$(realpath -m "$2"); shift ;;
        --build-only) build_only=$(realpath -m "$2"); shift ;;
        *) echo "usage: scripts/release.sh [--verify] [--out DIR] [--build-only DIR]" >&2; exit 2 ;;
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

baseline_root=${TAVREL_DEBIAN11_ROOT:-${root}/build/release/debian11}
# A minimal Debian 11 with g++ and zlib's headers, and this machine's CLI11
# (header-only: the same version as the other builds use). Made under
# another name and renamed when complete.
make_baseline_root() {
    local partial="${baseline_root}.partial" mirror="${TAVREL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
    [ -d "${baseline_root}" ] && return 0
    log "making the Debian 11 root for the x86-64 tarball (${baseline_root})"
    tavrel_as_root rm -rf "${partial}"
    tavrel_as_root debootstrap --variant=minbase bullseye "${partial}" "${mirror}" >"${work}/debootstrap.log" 2>&1 ||
        { tail -n 3 "${work}/debootstrap.log" >&2; return 1; }
    tavrel_as_root chroot "${partial}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends g++ zlib1g-dev >"${work}/baseline-apt.log" 2>&1 ||
        { tail -n 3 "${work}/baseline-apt.log" >&2; return 1; }
    local file
    for file in $(dpkg-query -L libcli11-dev | grep -E '^/usr/(include/CLI|share/cmake/CLI11)/'); do
        [ -f "${file}" ] && tavrel_as_root install -D -m 0644 "${file}" "${partial}${file}"
    done
    # Links to absolute paths (libpthread.so, the dynamic loader) would lead
    # the linker out of the root, to this machine's libraries.
    # shellcheck disable=SC2016
    tavrel_as_root find "${partial}/usr/lib" "${partial}/usr/lib64" -type l -lname '/*' -exec \
        sh -c 'for link; do ln -sfnr "$0$(readlink "${link}")" "${link}"; done' "${partial}" {} +
    tavrel_as_root mv "${partial}" "${baseline_root}"
}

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

    log "Linux builds (.deb for amd64 and arm64, .tar.gz for x86-64 and aarch64)"
    # Hardened as Debian's packages are: fortified libc calls, and relocations
    # bound at start and then read-only. The libraries name libc, as every
    # shared library in Debian must, though they call nothing in it (-Wl,: g++
    # itself moves a -lc to the end, where --as-needed drops it).
    local hardening=("-DCMAKE_CXX_FLAGS=${flags} -D_FORTIFY_SOURCE=2"
                     "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now"
                     "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,relro,-z,now -Wl,--no-as-needed,-lc")
    # Linked with the RUNPATH it is installed with: the build folder would
    # otherwise enter the tool's build ID.
    local linux=("${common[@]}" "${hardening[@]}" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON)
    cmake -S "${src}" -B "${build}/linux" "${linux[@]}" >/dev/null
    cmake --build "${build}/linux" >/dev/null
    (cd "${build}/linux" && cpack -G DEB >/dev/null)
    # GNUInstallDirs gives a cross build no multiarch folder: named here.
    # dpkg-shlibdeps reads the arm64 libraries' symbols with the arm64 tools.
    cmake -S "${src}" -B "${build}/aarch64" "${linux[@]}" -DCMAKE_INSTALL_LIBDIR=lib/aarch64-linux-gnu \
          "-DCMAKE_TOOLCHAIN_FILE=${src}/cmake/aarch64-linux-gnu.cmake" >/dev/null
    cmake --build "${build}/aarch64" >/dev/null
    (cd "${build}/aarch64" && DEB_HOST_ARCH=arm64 cpack >/dev/null)
    cp "${build}"/linux/tavrel_*.deb "${build}"/aarch64/tavrel_*.deb "${build}"/aarch64/TavrelFilter-*-Linux-*.tar.gz \
       "${dest}/"
    # The x86-64 tarball is for older systems too: built against Debian 11's
    # glibc and GCC 10, with libstdc++ and libgcc linked in.
    if [ -d "${baseline_root}" ]; then
        cmake -S "${src}" -B "${build}/baseline" "${linux[@]}" \
              "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now -static-libstdc++ -static-libgcc" \
              "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,relro,-z,now -static-libstdc++ -static-libgcc -Wl,--no-as-needed,-lc" \
              "-DCMAKE_TOOLCHAIN_FILE=${src}/cmake/debian11-x86_64.cmake" "-DTAVREL_DEBIAN11_ROOT=${baseline_root}" \
              >/dev/null
        cmake --build "${build}/baseline" >/dev/null
        (cd "${build}/baseline" && cpack -G TGZ >/dev/null)
        cp "${build}"/baseline/TavrelFilter-*-Linux-*.tar.gz "${dest}/"
    else
        log "no Debian 11 root to build the x86-64 tarball against (${baseline_root})"
        failed+=("tarball")
    fi
    local package
    for package in "${dest}"/tavrel_*.deb; do
        normalise_deb "${package}"
    done
    for package in "${dest}"/TavrelFilter-*-Linux-*.tar.gz; do
        normalise_tar_gz "${package}"
    done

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
    # The aarch64 wheel from the same sources, its libraries cross-built
    # (CMake takes the toolchain file from the environment) in a fresh folder.
    rm -rf "${src}/build/python"
    if ! (cd "${src}" && CMAKE_TOOLCHAIN_FILE="${src}/cmake/aarch64-linux-gnu.cmake" \
              /usr/bin/python3 -m build --wheel --no-isolation --outdir "${dest}" \
              -C--build-option=--plat-name=linux_aarch64 . >>"${work}/python.log" 2>&1); then
        log "the aarch64 wheel could not be built; the end of ${work##*/}/python.log:"
        tail -n 5 "${work}/python.log" | sed 's/^/    /' >&2
        failed+=("aarch64-wheel")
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

make_baseline_root || log "no Debian 11 root: the x86-64 tarball cannot be built"
if [ -n "${build_only}" ]; then
    build_release "${build_only}" "${build_only}/dist"
    exit 0
fi

if [ "${verify}" -eq 1 ]; then
    builds=("${work}/first" "${work}/second")
    build_release "${work}/first" "${work}/first/dist"
    # Another umask must not change a byte,
    (umask 002 && build_release "${work}/second" "${work}/second/dist")
    # nor another user: nobody, in a folder of its own, with a home of its
    # own (npm's cache), reading the repository root owns.
    if [ "$(id -u)" -eq 0 ]; then
        user_work=$(mktemp -d)
        trap 'rm -rf "${work}" "${user_work}"' EXIT
        mkdir "${user_work}/home"
        chown -R nobody:nogroup "${user_work}"
        log "building as nobody"
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env HOME="${user_work}/home" GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0='*' \
            TAVREL_DEBIAN11_ROOT="${baseline_root}" TAVREL_NO_INSTALL=1 \
            scripts/release.sh --build-only "${user_work}/user" ||
            { mkdir -p "${user_work}/user"; echo "user-build" >>"${user_work}/user/failed"; }
        builds+=("${user_work}/user")
    else
        log "not root: the first build already is an ordinary user's"
    fi
    # A package any build could not make is not released.
    failed=$(for build in "${builds[@]}"; do cat "${build}/failed"; done | tr ' ' '\n' | sed '/^$/d' | sort -u |
             paste -sd ' ')
    log "comparing the ${#builds[@]} builds"
    same=yes
    for build in "${builds[@]:1}"; do
        if ! diff <(cd "${work}/first/dist" && ls) <(cd "${build}/dist" && ls) >&2; then
            same=no
        fi
        for file in $(cd "${work}/first/dist" && ls); do
            if ! cmp -s "${work}/first/dist/${file}" "${build}/dist/${file}"; then
                echo "differs in ${build##*/}: ${file}"
                same=no
            fi
        done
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
