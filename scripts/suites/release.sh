#!/usr/bin/env bash
# The release packages as a user gets them, built by scripts/release.sh from
# the commit: the Windows zip unpacked, its DLLs under Wine against the golden
# cases and linked through both import libraries; the .deb installed with
# apt-get into a fresh Debian root (debootstrap), used and removed; the
# tarball moved and run; the wheel and the sdist in fresh venvs and the npm
# tarball in a fresh project, each against the golden cases.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_require build
if ! tavrel_offer release; then
    echo "release: SKIPPED - needs the Debian packages $(tavrel_packages release | sort -u | tr '\n' ' ')(scripts/packages/release.txt)"
    exit 77
fi

root=$(pwd)
golden="${root}/tests/golden/cases.txt"
work=$(mktemp -d)
# The Debian root's files belong to root.
trap 'tavrel_as_root rm -rf "${work}"' EXIT
# What the steps print that only matters when they fail.
quiet="${work}/quiet.log"
failures=()
fail() { echo "release: FAILED: $*"; failures+=("$*"); }
# passed WHAT: says whether WHAT passed, from the failures since mark.
mark() { marked=${#failures[@]}; }
passed() { if [ ${#failures[@]} -eq "${marked}" ]; then echo "$*: passed"; else echo "$*: FAILED"; fi; }

# A package release.sh could not build (it names them) is not tested: the
# suite then ends as skipped, after testing the rest.
release_status=0
scripts/release.sh --out "${work}/dist" | tee "${work}/release.out" || release_status=$?
not_built=$(sed -n 's/^NOT BUILT: \([a-z0-9 -]*\) (see above)$/\1/p' "${work}/release.out")
if [ "${release_status}" -ne 0 ] && [ -z "${not_built}" ]; then
    fail "scripts/release.sh"
fi
built() { [[ " ${not_built} " != *" $1 "* ]]; }
dist="${work}/dist"
version=$(sed -n 's/^tavrel_\(.*\)_amd64\.deb$/\1/p' <(ls "${dist}"))
# What every tavrel --version says: the version and the commit built.
version_line="tavrel ${version} ($(git rev-parse --short=12 HEAD))"
(cd "${dist}" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"

echo "--- source tarball"
mark
source_tarball="${dist}/TavrelFilter-${version}-source.tar.gz"
tar -tzvf "${source_tarball}" >"${work}/source-listing"
diff <(sed 's|^.* TavrelFilter-[^/]*/||' "${work}/source-listing" | sed '/^$/d' | sed 's|/$||' | sort) \
     <(git ls-tree -r -t --name-only HEAD | sort) >&2 || fail "the source tarball's files"
other=$(grep -vE '^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x|lrwxrwxrwx) root/root ' "${work}/source-listing") || other=
if [ -n "${other}" ]; then
    head -n 3 <<<"${other}"
    fail "the source tarball's modes or owners"
fi
mkdir -p "${work}/source" "${work}/source-expected"
tar -xzf "${source_tarball}" -C "${work}/source"
git archive HEAD | tar -x -C "${work}/source-expected"
diff -r "${work}/source-expected" "${work}/source/TavrelFilter-${version}" >&2 || fail "the source tarball's bytes"
passed "the source tarball: the commit's files and bytes, modes 0644 and 0755"

echo "--- Windows zip"
kit="${work}/windows kit"
mkdir -p "${kit}"
unzip -q "${dist}/TavrelFilter-${version}-windows.zip" -d "${kit}"
diff <(cd "${kit}" && find . -type f | sort) - <<'LIST' || fail "the zip's files"
./LICENSE
./README-Windows.txt
./include/TavrelFilter.h
./include/TavrelStream.h
./x64/TavrelFilter.def
./x64/TavrelFilter.dll
./x64/TavrelFilter.lib
./x64/TavrelStream.def
./x64/TavrelStream.dll
./x64/TavrelStream.lib
./x64/libTavrelFilter.dll.a
./x64/libTavrelStream.dll.a
./x64/tavrel.exe
./x86/TavrelFilter.def
./x86/TavrelFilter.dll
./x86/TavrelFilter.lib
./x86/TavrelStream.def
./x86/TavrelStream.dll
./x86/TavrelStream.lib
./x86/libTavrelFilter.dll.a
./x86/libTavrelStream.dll.a
./x86/tavrel.exe
LIST
for text in README-Windows.txt LICENSE; do
    # Every line ends in CR LF.
    if grep -q $'[^\r]$\|^$' "${kit}/${text}"; then fail "${text} has lines without CRLF"; fi
done
cmp -s <(tr -d '\r' <"${kit}/LICENSE") LICENSE || fail "the zip's LICENSE"
readme=$(tr -d '\r' <"${kit}/README-Windows.txt")
for said in "need Windows Vista or later" "x87 precision to 53 bits" "each call saves MXCSR" \
            "Write the output with -o rather than \">\" in Windows PowerShell 5.1"; do
    [[ "$(tr '\n' ' ' <<<"${readme}")" == *"${said}"* ]] || fail "README-Windows.txt does not say: ${said}"
done

export TAVREL_WINEPREFIX="${root}/build/release/wineprefix"
wine_run() { "${root}/tests/windows/run-under-wine.sh" "$@"; }
if [ ! -d "${TAVREL_WINEPREFIX}" ]; then
    mkdir -p "$(dirname "${TAVREL_WINEPREFIX}")"
    wine_run wineboot --init
fi
for pair in x86:win32:i686 x64:win64:x86_64; do
    IFS=: read -r folder preset triple <<<"${pair}"
    mark
    dll="${kit}/${folder}/TavrelFilter.dll"
    cmake -DOBJDUMP="${triple}-w64-mingw32-objdump" -DDLL="${dll}" \
          -P tests/windows/CheckPeTables.cmake >>"${quiet}" || fail "${folder}: PE tables"
    for binary in TavrelFilter.dll TavrelStream.dll tavrel.exe; do
        sections=$("${triple}-w64-mingw32-objdump" -h "${kit}/${folder}/${binary}")
        if grep -E '\.debug_|\.stab' <<<"${sections}"; then fail "${folder}: ${binary} is not stripped"; fi
    done
    cmake -DOBJDUMP="${triple}-w64-mingw32-objdump" -DDLL="${kit}/${folder}/TavrelStream.dll" \
          -DMODULE=TavrelStream.dll -DEXPORTS=TavrelStreamInit,TavrelStreamPush \
          -P tests/windows/CheckPeTables.cmake >>"${quiet}" || fail "${folder}: TavrelStream.dll's PE tables"
    # The test hosts of the Windows presets, beside the zip's DLLs.
    cmake --preset "${preset}" >>"${quiet}"
    cmake --build --preset "${preset}" --target WindowsHost WindowsStreamHost >>"${quiet}"
    host="${work}/${folder}-host"
    mkdir -p "${host}"
    cp "build/${preset}/WindowsHost.exe" "build/${preset}/WindowsStreamHost.exe" "${dll}" \
       "${kit}/${folder}/TavrelStream.dll" "${host}/"
    commands=(exports results version modes)
    [ "${folder}" = x86 ] && commands+=(stack x87)
    for command in "${commands[@]}"; do
        if ! output=$(cd "${host}" && wine_run WindowsHost.exe "${command}" "Z:${golden}" 2>&1) ||
           grep -q FAILED <<<"${output}"; then
            echo "${output}"
            fail "${folder}: WindowsHost ${command}"
        fi
    done
    if ! output=$(cd "${host}" && wine_run WindowsStreamHost.exe "Z:${golden}" 2>&1) || grep -q FAILED <<<"${output}"; then
        echo "${output}"
        fail "${folder}: WindowsStreamHost"
    fi
    # Linked as Visual C++ links, through TavrelFilter.lib; as MinGW links, through the .dll.a.
    clang --target="${triple}-pc-windows-msvc" -ffreestanding -O1 -I"${kit}/include" \
          -c tests/release/MsvcLinkedHost.c -o "${host}/msvc.obj"
    lld-link /nologo /entry:entry /subsystem:console /nodefaultlib "${host}/msvc.obj" \
             "${kit}/${folder}/TavrelFilter.lib" "/out:${host}/msvc.exe" || fail "${folder}: lld-link"
    "${triple}-w64-mingw32-gcc" -O1 -I"${kit}/include" tests/install/consumer/consumer.c \
          -L"${kit}/${folder}" -lTavrelFilter -lTavrelStream -o "${host}/mingw.exe" || fail "${folder}: MinGW link"
    for program in msvc mingw; do
        (cd "${host}" && wine_run "${program}.exe" >>"${quiet}") ||
            fail "${folder}: the program linked through the ${program} import library"
    done
    # The tool as unzipped, on its own in a folder with a space in its name.
    tool="${work}/${folder} tool"
    mkdir -p "${tool}"
    cp "${kit}/${folder}/tavrel.exe" tests/tool/fixtures/sep-line.csv "${tool}/"
    cmake -DOBJDUMP="${triple}-w64-mingw32-objdump" -DFILE="${tool}/tavrel.exe" \
          "-DDLLS=KERNEL32.dll;msvcrt.dll;SHELL32.dll" -P tests/windows/CheckSystemImports.cmake >/dev/null ||
        fail "${folder}: tavrel.exe imports more than system DLLs"
    [ "$(cd "${tool}" && wine_run tavrel.exe --version)" = "${version_line}" ] || fail "${folder}: tavrel.exe --version"
    # Version resources, as the files' properties show them, and the tool's
    # manifest: Vista and later, run as invoked.
    copyright="LegalCopyright=$(grep -m1 '^Copyright (c) ' LICENSE)"
    for binary in TavrelFilter.dll TavrelStream.dll tavrel.exe; do
        manifest=()
        [ "${binary}" = tavrel.exe ] &&
            manifest=(--text '<supportedOS Id="{e2011457-1546-43c5-a5fe-008deee3d3f0}"/>' 'level="asInvoker"')
        "${triple}-w64-mingw32-objcopy" -O binary --only-section=.rsrc "${kit}/${folder}/${binary}" "${work}/${binary}.rsrc"
        /usr/bin/python3 tests/release/check-resources.py "${work}/${binary}.rsrc" "FileVersion=${version}" \
            "OriginalFilename=${binary}" "${copyright}" "${manifest[@]}" || fail "${folder}: ${binary}'s resources"
    done
    help=$(cd "${tool}" && wine_run tavrel.exe --help) || help=
    [ -n "${help}" ] && [ "$(cd "${tool}" && wine_run tavrel.exe /?)" = "${help}" ] || fail "${folder}: tavrel.exe /?"
    (cd "${tool}" && wine_run tavrel.exe --column 2 sep-line.csv) | cmp -s - tests/release/sep-line-column-2.csv ||
        fail "${folder}: tavrel.exe's output"
    passed "${folder}: golden cases, exports, version ${version}, Visual C++ and MinGW links, stripped, tavrel.exe and its /?"
done

echo "--- Debian package"
mark
deb="${dist}/tavrel_${version}_amd64.deb"
depends=$(dpkg-deb -f "${deb}" Depends)
[[ "${depends}" == *libc6* && "${depends}" == *libstdc++6* ]] || fail "Depends: ${depends}"
# Unpacked to a file first: tar stops reading at the end-of-archive blocks, and
# dpkg-deb, still writing the padding after them, would fail on the closed pipe.
dpkg-deb --fsys-tarfile "${deb}" >"${work}/deb.tar"
# (Taken whole: head or grep -q would close the pipe on tar.)
copyright=$(tar -xOf "${work}/deb.tar" ./usr/share/doc/tavrel/copyright) || copyright=
[ "${copyright%%$'\n'*}" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "the Debian copyright file"
# Debian's own checks: no error or warning, and the hardening it looks for
# (bind-now, fortified calls), which it only reports as information.
if ! lintian --no-cfg --fail-on error,warning --display-info "${deb}" >"${work}/lintian.log" 2>&1; then
    grep -v 'running with root privileges' "${work}/lintian.log"
    fail "lintian"
fi
if grep -E 'hardening-no-(bindnow|fortify-functions|relro)' "${work}/lintian.log"; then fail "hardening"; fi
# A package built on this version takes a later one with the same soname.
shlibs=$(dpkg-deb --info "${deb}" shlibs) || shlibs=
[ "${shlibs}" = "libTavrelFilter 1 tavrel (>= ${version})
libTavrelStream 1 tavrel (>= ${version})" ] || fail "shlibs: ${shlibs}"
changelog=$(tar -xOf "${work}/deb.tar" ./usr/share/doc/tavrel/changelog.gz | zcat) || changelog=
[ "${changelog%%$'\n'*}" = "tavrel (${version}) unstable; urgency=medium" ] || fail "the Debian changelog"
# Installed, the tool finds the library where every Debian program does.
tar -xOf "${work}/deb.tar" ./usr/bin/tavrel >"${work}/deb-tavrel"
if readelf -d "${work}/deb-tavrel" | grep -E 'RUNPATH|RPATH'; then fail "/usr/bin/tavrel has a search path"; fi
debian="${work}/debian-root"
mirror="${TAVREL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
if tavrel_as_root debootstrap --variant=minbase "$(. /etc/os-release && echo "${VERSION_CODENAME}")" \
       "${debian}" "${mirror}" >"${work}/debootstrap.log" 2>&1; then
    echo "installing into a fresh Debian root made by debootstrap (${mirror})"
    in_root() { tavrel_as_root chroot "${debian}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
    tavrel_as_root cp "${deb}" tests/tool/fixtures/sep-line.csv "${debian}/tmp/"
    in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/${deb##*/}" \
        >"${work}/apt.log" 2>&1 ||
        fail "apt-get install ./${deb##*/}"
    installed=1
    run_installed() { in_root "$@"; }
else
    echo "no debootstrap root ($(tail -n 1 "${work}/debootstrap.log")):" \
         "checking the .deb unpacked by dpkg-deb into a temporary folder, not installed"
    debian="${work}/debian-unpacked"
    mkdir -p "${debian}/tmp"
    dpkg-deb -x "${deb}" "${debian}"
    cp tests/tool/fixtures/sep-line.csv "${debian}/tmp/"
    apt-get install -s -q "${deb}" >>"${quiet}" || fail "apt-get install -s ./${deb##*/}"
    installed=0
    run_installed() { LD_LIBRARY_PATH="${debian}/usr/lib/x86_64-linux-gnu" "${debian}$1" "${@:2}"; }
fi
prefix="${debian}/usr"
[ "$(run_installed /usr/bin/tavrel --version)" = "${version_line}" ] || fail "tavrel --version"
run_installed /usr/bin/tavrel --column 2 /tmp/sep-line.csv | cmp -s - tests/release/sep-line-column-2.csv ||
    fail "the installed tavrel's output"
man=$(zcat "${prefix}/share/man/man1/tavrel.1.gz") || man=
grep -q "^\.TH TAVREL 1 .*\"tavrel ${version}\"" <<<"${man}" || fail "the man page"
# The installed files name the plain /usr directories; the hosts built here
# find them under the root, as pkg-config finds a sysroot's.
pc_path="${prefix}/lib/x86_64-linux-gnu/pkgconfig"
for library in TavrelFilter TavrelStream; do
    dirs=$(for variable in includedir libdir; do
               PKG_CONFIG_PATH="${pc_path}" pkg-config --variable="${variable}" "${library}"
           done | paste -sd ' ')
    [ "${dirs}" = "/usr/include /usr/lib/x86_64-linux-gnu" ] || fail "${library}.pc's directories: ${dirs}"
done
in_sysroot() { PKG_CONFIG_PATH="${pc_path}" PKG_CONFIG_SYSROOT_DIR="${debian}" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 \
                   PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 pkg-config "$@" TavrelFilter TavrelStream; }
libs=$(in_sysroot --libs)
cflags=$(in_sysroot --cflags)
echo "pkg-config --libs TavrelFilter TavrelStream: ${libs}"
# shellcheck disable=SC2086
cc tests/install/consumer/consumer.c ${cflags} ${libs} -lm -o "${work}/consumer" || fail "pkg-config build"
cmake -S tests/install/consumer -B "${work}/cmake-consumer" -G Ninja -DCMAKE_PREFIX_PATH="${prefix}" >>"${quiet}" &&
    cmake --build "${work}/cmake-consumer" >>"${quiet}" || fail "find_package build"
tavrel_as_root cp "${work}/consumer" "${debian}/tmp/pkg-config-consumer"
tavrel_as_root cp "${work}/cmake-consumer/consumer" "${debian}/tmp/cmake-consumer"
for consumer in pkg-config-consumer cmake-consumer; do
    run_installed "/tmp/${consumer}" >>"${quiet}" || fail "the C host built with ${consumer%-consumer}"
done
if [ "${installed}" -eq 1 ]; then
    files=$(in_root dpkg -L tavrel)
    in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q tavrel >>"${work}/apt.log" 2>&1 || fail "apt-get purge tavrel"
    left=$(while read -r path; do
        if [ -e "${debian}${path}" ] && [ ! -d "${debian}${path}" ]; then echo "${path}"; fi
    done <<<"${files}")
    [ -z "${left}" ] || fail "left after apt-get purge: ${left}"
    in_root dpkg -s tavrel >>"${quiet}" 2>&1 && fail "tavrel still known to dpkg after purge"
fi
passed "the .deb: lintian, shlibs, changelog, no RUNPATH, Depends, copyright, tavrel --version and output, man page, pkg-config and CMake hosts$([ "${installed}" -eq 1 ] && echo ", purge")"

echo "--- arm64 Debian package"
mark
arm_deb="${dist}/tavrel_${version}_arm64.deb"
# The amd64 package's files, in the arm64 folders.
diff <(dpkg-deb -c "${deb}" | awk '{print $6}' | sed 's/x86_64-linux-gnu/aarch64-linux-gnu/' | sort) \
     <(dpkg-deb -c "${arm_deb}" | awk '{print $6}' | sort) >&2 || fail "the arm64 .deb's files"
[ "$(dpkg-deb -f "${arm_deb}" Architecture)" = arm64 ] || fail "the arm64 .deb's Architecture"
depends=$(dpkg-deb -f "${arm_deb}" Depends)
[[ "${depends}" == *libc6* && "${depends}" == *libstdc++6* ]] || fail "the arm64 .deb's Depends: ${depends}"
if ! lintian --no-cfg --fail-on error,warning --display-info "${arm_deb}" >"${work}/lintian-arm64.log" 2>&1; then
    grep -v 'running with root privileges' "${work}/lintian-arm64.log"
    fail "lintian on the arm64 .deb"
fi
if grep -E 'hardening-no-(bindnow|fortify-functions|relro)' "${work}/lintian-arm64.log"; then fail "arm64 hardening"; fi
# Not installed (that would take an arm64 root run under qemu): unpacked, and
# its tool run under qemu-user with the cross compiler's C and C++ libraries
# and Debian's arm64 zlib.
arm_unpacked="${work}/arm64-deb"
dpkg-deb -x "${arm_deb}" "${arm_unpacked}"
arm_run() {  # arm_run LIBRARY_DIR PROGRAM ARGUMENT...
    qemu-aarch64 -L /usr/aarch64-linux-gnu \
        -E "LD_LIBRARY_PATH=$1:/usr/aarch64-linux-gnu/lib:/usr/lib/aarch64-linux-gnu" "${@:2}"
}
arm_libraries="${arm_unpacked}/usr/lib/aarch64-linux-gnu"
[ "$(arm_run "${arm_libraries}" "${arm_unpacked}/usr/bin/tavrel" --version)" = "${version_line}" ] ||
    fail "the arm64 .deb's tavrel --version"
arm_run "${arm_libraries}" "${arm_unpacked}/usr/bin/tavrel" --column 2 tests/tool/fixtures/sep-line.csv |
    cmp -s - tests/release/sep-line-column-2.csv || fail "the arm64 .deb's tavrel output"
passed "the arm64 .deb: its files, lintian, Depends, tavrel --version and output under qemu"

echo "--- relocatable tarballs"
mark
moved="${work}/a folder/moved"
mkdir -p "${moved}"
for machine in x86_64 aarch64; do
    tar -xzf "${dist}/TavrelFilter-${version}-Linux-${machine}.tar.gz" -C "${work}/a folder"
    mv "${work}/a folder/TavrelFilter-${version}-Linux-${machine}" "${moved}/"
    for doc in LICENSE CHANGELOG.md; do
        cmp -s "${moved}/TavrelFilter-${version}-Linux-${machine}/share/doc/TavrelFilter/${doc}" "${doc}" ||
            fail "the ${machine} tarball's ${doc}"
    done
done
unpacked="${moved}/TavrelFilter-${version}-Linux-x86_64"
arm_tarball="${moved}/TavrelFilter-${version}-Linux-aarch64"
[ "$("${unpacked}/bin/tavrel" --version)" = "${version_line}" ] || fail "the tarball's tavrel --version"
"${unpacked}/bin/tavrel" --column 2 tests/tool/fixtures/sep-line.csv | cmp -s - tests/release/sep-line-column-2.csv ||
    fail "the tarball's tavrel output"
# The aarch64 tool under qemu, finding its library by its RUNPATH: the x86-64
# tool's bytes and exit status on every fixture.
[ "$(arm_run "" "${arm_tarball}/bin/tavrel" --version)" = "${version_line}" ] ||
    fail "the aarch64 tarball's tavrel --version"
for fixture in tests/tool/fixtures/*; do
    status=0
    "${unpacked}/bin/tavrel" "${fixture}" >"${work}/x86_64.out" 2>/dev/null || status=$?
    arm_status=0
    arm_run "" "${arm_tarball}/bin/tavrel" "${fixture}" >"${work}/aarch64.out" 2>/dev/null || arm_status=$?
    cmp -s "${work}/x86_64.out" "${work}/aarch64.out" && [ "${status}" = "${arm_status}" ] ||
        fail "the aarch64 tarball's tavrel on ${fixture##*/}: other bytes or status than x86-64's"
done
# Its library from C, linked as a user links it.
aarch64-linux-gnu-gcc tests/install/consumer/consumer.c -I"${arm_tarball}/include" \
    -L"${arm_tarball}/lib/aarch64-linux-gnu" -lTavrelFilter -lTavrelStream -lm -o "${work}/arm-consumer" ||
    fail "a C host built against the aarch64 tarball"
arm_run "${arm_tarball}/lib/aarch64-linux-gnu" "${work}/arm-consumer" >>"${quiet}" ||
    fail "the C host of the aarch64 tarball's library under qemu"
# The baselines the README states, checked by the symbol versions: the x86-64
# tarball needs glibc 2.31 and no libstdc++ (linked in), the aarch64 one
# glibc 2.34 and GCC 12's libstdc++.
grep -qF "x86-64 Linux with glibc 2.31 or later" README.md || fail "the README's x86-64 baseline"
grep -qF "64-bit ARM Linux with glibc 2.34 and GCC 12's libstdc++ or later" README.md ||
    fail "the README's aarch64 baseline"
newest() {  # newest PREFIX FILE...: the newest symbol version PREFIX_x.y the files need
    local file
    for file in "${@:2}"; do objdump -T "${file}"; done | { grep -o "(${1}_[0-9.]*)" || true; } | tr -d '()' |
        sed "s/^${1}_//" | sort -V | tail -n 1
}
for check in x86_64:GLIBC:2.31 x86_64:GLIBCXX: aarch64:GLIBC:2.34 aarch64:GLIBCXX:3.4.30; do
    IFS=: read -r machine prefix baseline <<<"${check}"
    tree="${moved}/TavrelFilter-${version}-Linux-${machine}"
    elves=("${tree}/bin/tavrel" "${tree}"/lib/*/libTavrel*.so.*.*.*)
    needed=$(newest "${prefix}" "${elves[@]}")
    echo "the ${machine} tarball needs ${prefix}_${needed:-(none)} (baseline ${baseline:-none})"
    [ "$(printf '%s\n' "${needed}" "${baseline}" | sort -V | tail -n 1)" = "${baseline}" ] ||
        fail "the ${machine} tarball needs ${prefix}_${needed}, newer than the README's ${baseline:-none}"
done
if readelf -d "${unpacked}/bin/tavrel" | grep -F 'libstdc++'; then fail "the x86-64 tarball's tool needs libstdc++"; fi
# Run where that baseline is: in the Debian 11 root scripts/release.sh built
# it against (glibc 2.31), copied to a folder of its own there.
baseline_root="${TAVREL_DEBIAN11_ROOT:-${root}/build/release/debian11}"
if [ -x "${baseline_root}/usr/bin/ldd" ]; then
    inside=$(tavrel_as_root mktemp -d "${baseline_root}/tmp/tarball.XXXXXX")
    tavrel_as_root cp -r "${unpacked}" tests/tool/fixtures/sep-line.csv "${inside}/"
    in_baseline() { tavrel_as_root chroot "${baseline_root}" env -i PATH=/usr/bin:/bin "$@"; }
    tarball="${inside#"${baseline_root}"}/${unpacked##*/}"
    # The loader finds $ORIGIN through /proc/self/exe: a proc of its own,
    # mounted in a mount namespace that ends with the command. Where no such
    # namespace can be made (inside a chroot, whose / is no mount point), the
    # root's own loader runs the tool, told where the tarball's libraries are.
    if tavrel_as_root unshare --mount --pid --fork --mount-proc="${baseline_root}/proc" true 2>/dev/null; then
        tool_in_baseline() {
            tavrel_as_root unshare --mount --pid --fork --mount-proc="${baseline_root}/proc" \
                chroot "${baseline_root}" env -i PATH=/usr/bin:/bin "${tarball}/bin/tavrel" "$@"
        }
    else
        echo "no mount namespace here: the Debian 11 loader runs the tarball's tool"
        runpath=$(readelf -d "${unpacked}/bin/tavrel")
        runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p' <<<"${runpath}")
        [ -n "${runpath}" ] || fail "the x86-64 tarball's tool has no RUNPATH"
        tool_in_baseline() {
            in_baseline /lib64/ld-linux-x86-64.so.2 --library-path "${runpath//\$ORIGIN/${tarball}/bin}" \
                "${tarball}/bin/tavrel" "$@"
        }
    fi
    glibc=$(in_baseline ldd --version)
    glibc=${glibc%%$'\n'*}
    echo "in the Debian 11 root: ${glibc}"
    [ "$(tool_in_baseline --version)" = "${version_line}" ] || fail "the tarball's tavrel --version on Debian 11"
    tool_in_baseline --column 2 "${inside#"${baseline_root}"}/sep-line.csv" |
        cmp -s - tests/release/sep-line-column-2.csv || fail "the tarball's tavrel output on Debian 11"
    tavrel_as_root rm -rf "${inside}"
else
    fail "no Debian 11 root (${baseline_root}) to run the tarball in"
fi
passed "the tarballs, moved into a path with spaces: the aarch64 tool's bytes under qemu, its library from C, the baselines, the x86-64 tool on Debian 11"

echo "--- Python wheel and sdist"
if ! built python; then
    echo "not built, not tested"
else
mark
# Each wheel's tag names the newest glibc its libraries need, manylinux's 2.17 at the least.
wheels=("${dist}/tavrel-${version}-py3-none-manylinux_2_"*_x86_64.whl)
for machine in x86_64 aarch64; do
    wheel=("${dist}/tavrel-${version}-py3-none-"*"_${machine}.whl")
    mkdir -p "${work}/wheel-${machine}"
    unzip -q "${wheel[0]}" -d "${work}/wheel-${machine}" || { fail "no ${machine} wheel"; continue; }
    minor=$(newest GLIBC "${work}/wheel-${machine}"/tavrel/*.so* "${work}/wheel-${machine}"/tavrel/native/*.so)
    minor=${minor#2.}
    minor=${minor%%.*}
    [ "${minor:-0}" -ge 17 ] || minor=17
    [ "${wheel[0]##*/}" = "tavrel-${version}-py3-none-manylinux_2_${minor}_${machine}.whl" ] ||
        fail "the ${machine} wheel's tag: ${wheel[0]##*/}, its libraries need glibc 2.${minor}"
done
# The same files, the libraries built for the machine the tag names.
diff <(cd "${work}/wheel-x86_64" && find . | sort) <(cd "${work}/wheel-aarch64" && find . | sort) >&2 ||
    fail "the aarch64 wheel's files"
for library in tavrel/libTavrelFilter.so.1 tavrel/libTavrelStream.so.1 tavrel/native/libTavrelBatch.so; do
    [[ $(readelf -h "${work}/wheel-aarch64/${library}") =~ Machine:\ *AArch64 ]] || fail "the aarch64 wheel's ${library}"
done
# Its libraries from C under qemu (no arm64 Python here).
aarch64-linux-gnu-gcc tests/install/consumer/consumer.c -I"${arm_tarball}/include" \
    "${work}/wheel-aarch64/tavrel/libTavrelFilter.so.1" "${work}/wheel-aarch64/tavrel/libTavrelStream.so.1" \
    -lm -o "${work}/wheel-consumer" || fail "a C host built against the aarch64 wheel's libraries"
arm_run "${work}/wheel-aarch64/tavrel" "${work}/wheel-consumer" >>"${quiet}" ||
    fail "the C host of the aarch64 wheel's libraries under qemu"
# Only the sources: the egg-info setuptools keeps under build/ stays out.
tar -tzf "${dist}/tavrel-${version}.tar.gz" >"${work}/sdist-files"
if grep '/build/' "${work}/sdist-files"; then fail "the sdist holds build files"; fi
metadata=$(unzip -p "${wheels[0]}" "tavrel-${version}.dist-info/METADATA")
grep -qE '^Requires-Dist: numpy ?\(?>=[0-9]' <<<"${metadata}" || fail "the wheel's numpy requirement has no lower bound"
for classifier in "Operating System :: POSIX :: Linux" "Programming Language :: Python :: 3.9" "Typing :: Typed"; do
    grep -qxF "Classifier: ${classifier}" <<<"${metadata}" || fail "the wheel's classifiers lack ${classifier}"
done
passed "the wheels' manylinux tags, files and metadata, the aarch64 libraries under qemu, the sdist's files"
for package in "${wheels[@]}" "${dist}/tavrel-${version}.tar.gz"; do
    if [ ! -e "${package}" ]; then
        fail "no Python package ${package##*/}"
        continue
    fi
    venv="${work}/venv-${package##*.}"
    /usr/bin/python3 -m venv --system-site-packages "${venv}"
    if ! "${venv}/bin/pip" install --quiet --no-build-isolation --no-index "${package}"; then
        fail "pip install ${package##*/}"
        continue
    fi
    (cd "${work}" && "${venv}/bin/python" -m pytest -q -p no:cacheprovider \
        "${root}/python/tests/test_golden.py") || fail "golden cases through ${package##*/}"
done
fi

echo "--- npm tarball"
if ! built npm; then
    echo "not built, not tested"
else
project="${work}/npm-project"
mkdir -p "${project}"
(cd "${project}" && npm init -y >>"${quiet}" &&
    npm install --offline --no-audit --no-fund "${dist}/tavrel-${version}.tgz" >>"${quiet}") ||
    fail "npm install tavrel-${version}.tgz"
support="${root}/js/test/support/golden-run.mjs"
cat >"${project}/golden.mjs" <<JS
import * as tavrel from "tavrel";
import { goldenReport } from "${support}";
console.log(goldenReport(tavrel, "${golden}", "import"));
JS
cat >"${project}/golden.cjs" <<JS
const tavrel = require("tavrel");
import("${support}").then((m) => console.log(m.goldenReport(tavrel, "${golden}", "require")));
JS
for script in golden.mjs golden.cjs; do
    report=$(cd "${project}" && node "${script}") || fail "golden cases through the npm tarball (${script})"
    echo "the npm tarball, ${report}"
    [[ "${report}" == *"all match" ]] || fail "golden cases through the npm tarball (${script})"
done
fi

if [ ${#failures[@]} -gt 0 ]; then
    printf 'release: FAILED: %s\n' "${failures[@]}"
    exit 1
fi
if [ -n "${not_built}" ]; then
    echo "release: SKIPPED in part - scripts/release.sh could not build: ${not_built}; every other package passed"
    exit 77
fi
echo "release: every package passed"
