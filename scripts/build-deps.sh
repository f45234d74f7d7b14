#!/usr/bin/env bash
# Builds, from Debian's own sources, the libraries that Debian packages only for its own
# compiler and C++ library, and prints the folders they are installed in, one a line:
#   build-deps.sh windows  for 64-bit Windows with MinGW-w64:
#       Qt (qt6-base: Core, Gui, Widgets, Test, the Windows and offscreen platform plugins,
#       shared), the version of the installed qt6-base-dev, whose moc, rcc and uic are its host
#       tools; GoogleTest (the googletest package's source) and Google Benchmark (the source of
#       the installed libbenchmark-dev's version), both static;
#   build-deps.sh libcxx   GoogleTest for clang 14 with libc++.
# Each is built once and cached outside any build folder, in
#   ${STROMY_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/stromy}/<name>-<version>-<target>-<recipe>
# where <recipe> hashes the library's version, its configure options, the toolchain file and the
# compiler's version: a change to any of them builds it anew. A change to the steps should bump
# `steps`. Needs `install-deps.sh windows` or `test` (the compilers, dpkg-dev). The sources
# come through an apt configuration of its own under the cache (fetch_source below).
#   CMAKE_BUILD_PARALLEL_LEVEL  jobs for the builds (default: every processor); they run niced
# Progress goes to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case ${1:-} in
    windows)
        toolchain=$root/cmake/mingw-w64-x86_64.cmake
        compiler=x86_64-w64-mingw32-g++-posix
        suffix=win64
        ;;
    libcxx)
        toolchain=$root/cmake/clang-libcxx.cmake
        compiler=clang++-14
        suffix=libcxx
        ;;
    *)
        echo "usage: $0 windows|libcxx" >&2
        exit 2
        ;;
esac
cache=${STROMY_CACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/stromy}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
steps=1

# cached NAME VERSION BUILD OPTIONS...: the folder of NAME built by `BUILD SOURCE PREFIX
# OPTIONS...`, building it first when it is missing.
cached() {
    local name=$1 version=$2 build=$3
    shift 3
    local recipe prefix work
    recipe=$( { echo "$version $steps"; printf '%s\n' "$@"; cat "$toolchain"
        "$compiler" --version; } | sha256sum | cut -c1-12)
    prefix=$cache/$name-${version%%+*}-$suffix-$recipe
    mkdir -p "$cache"
    # One build at a time, however many configures ask for it.
    exec 9>"$cache/$name-$suffix.lock"
    flock 9
    if [ ! -f "$prefix/.complete" ]; then
        echo "Building $name $version ($suffix) into $prefix (once; it takes a while)" >&2
        work=$prefix.work
        rm -rf "$work" "$prefix"
        mkdir -p "$work"
        (cd "$work" && "$build" "$prefix" "$@") >&2
        rm -rf "$work"
        touch "$prefix/.complete"
    fi
    exec 9>&-
    echo "$prefix"
}

# configure_and_install SOURCE PREFIX OPTIONS...
configure_and_install() {
    local source=$1 prefix=$2
    shift 2
    nice -n 10 cmake -G Ninja -S "$source" -B build -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    nice -n 10 cmake --build build --parallel "$jobs"
    cmake --install build
}

# Source entries for the Debian archive that apt already uses: each enabled binary entry of
# this release's suites, as a deb-src entry with the same address, suites, components and key.
source_entries() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 0
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One stanza per paragraph; continuation lines and comments are dropped.
        awk -v codename="$codename" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "" &&
                    (" " suites " ") ~ (" " codename "[- ]")) {
                    print "Types: deb-src"
                    print "URIs: " uris
                    print "Suites: " suites
                    print "Components: " components
                    if (signed != "") print "Signed-By: " signed
                    print ""
                }
                types = uris = suites = components = signed = enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^[A-Za-z-]+:/ {
                key = tolower($1); sub(/^[^:]*:[ \t]*/, "")
                if (key == "types:") types = $0
                else if (key == "uris:") uris = $0
                else if (key == "suites:") suites = $0
                else if (key == "components:") components = $0
                else if (key == "signed-by:") signed = $0
                else if (key == "enabled:") enabled = tolower($0)
            }
            END { flush() }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        # deb [options] address suite components...: the same line as deb-src, in deb822 form.
        awk -v codename="$codename" '
            $1 == "deb" {
                options = ""
                if ($2 ~ /^\[/) {
                    while ($2 !~ /\]$/) { options = options " " $2; $2 = ""; $0 = $0; $1 = $1 }
                    options = options " " $2; $2 = ""; $0 = $0; $1 = $1
                }
                if ($3 != codename && index($3, codename "-") != 1) next
                components = ""
                for (i = 4; i <= NF; i++) components = components (i > 4 ? " " : "") $i
                print "Types: deb-src"
                print "URIs: " $2
                print "Suites: " $3
                print "Components: " components
                if (match(options, /signed-by=[^] ]+/))
                    print "Signed-By: " substr(options, RSTART + 10, RLENGTH - 10)
                print ""
            }' "$file"
    done
}

# fetch_source PACKAGE=VERSION: downloads that Debian source package into the current folder
# through an apt configuration of this project's own, under the cache: its sources are the
# system's Debian entries as deb-src, its indexes and its cache lie beside them, so apt's own
# configuration and state are left as they are and no root is needed. The indexes are brought
# up to date before each fetch.
apt_source=(
    -o "Dir::Etc::SourceList=$cache/apt/sources/deb-src.sources"
    -o "Dir::Etc::SourceParts=$cache/apt/sources/parts"
    -o "Dir::State::Lists=$cache/apt/lists"
    -o "Dir::Cache=$cache/apt/cache"
)
fetch_source() {
    mkdir -p "$cache/apt/sources/parts" "$cache/apt/lists/partial" \
        "$cache/apt/cache/archives/partial"
    source_entries >"$cache/apt/sources/deb-src.sources"
    if [ ! -s "$cache/apt/sources/deb-src.sources" ]; then
        echo "build-deps: apt's sources name no Debian archive of this release" >&2
        return 1
    fi
    apt-get -q "${apt_source[@]}" update >&2
    apt-get -q "${apt_source[@]}" source --download-only "$1"
}

build_qt() {
    local prefix=$1
    shift
    fetch_source "qt6-base=$qt_version"
    dpkg-source -x qt6-base_*.dsc source
    configure_and_install source "$prefix" "$@"
}

build_benchmark() {
    local prefix=$1
    shift
    fetch_source "benchmark=$benchmark_version"
    dpkg-source -x benchmark_*.dsc source
    configure_and_install source "$prefix" "$@"
}

build_googletest() {
    local prefix=$1
    shift
    configure_and_install /usr/src/googletest "$prefix" "$@"
}

gtest_version=$(dpkg-query -W -f='${Version}' googletest)
if [ "$1" = libcxx ]; then
    cached googletest "${gtest_version#*:}" build_googletest \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=OFF
    exit 0
fi

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
# OpenGL is off through its input: with only its feature off, the Windows platform plugin still
# builds its dynamic OpenGL code and fails. Debian's source leaves out the Wintab headers, so
# tablet events are off. Direct2D stays at its default: without it the Windows platform plugin
# does not link.
cached qt "${qt_version#*:}" build_qt \
    -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr \
    "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF

cached googletest "${gtest_version#*:}" build_googletest \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
benchmark_version=$(dpkg-query -W -f='${Version}' libbenchmark-dev)
# Debian's source no longer reads its version from git: it is given, as Debian's own build does.
upstream=${benchmark_version#*:}
cached benchmark "${benchmark_version#*:}" build_benchmark \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    "-DGIT_VERSION=${upstream%-*}"
