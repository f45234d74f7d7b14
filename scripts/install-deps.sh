#!/usr/bin/env bash
# Installs the Debian 12 packages that one use of the project needs, when any is missing:
#   install-deps.sh run      building and running the program: compiler, CMake, Ninja, Qt 6 with
#                            its translation tools and translations, fonts
#   install-deps.sh package  that, dpkg-shlibdeps, which computes the package's Depends, and
#                            file, which CPack's DEB generator runs on every packaged file
#   install-deps.sh windows  building for Windows and testing there under Wine: MinGW-w64, Wine,
#                            NSIS, the fonts the tests draw with, the tools that unpack Debian
#                            source packages (it adds the deb-src entry that fetches them), and
#                            Xvfb, openbox, xdotool and xclip, which try the installer
#   install-deps.sh test     all of the above, and what the whole suite needs besides:
#                            GoogleTest, Google Benchmark, clang 14 with libFuzzer, the sanitizer
#                            run-times and libc++, the desktop-file and AppStream validators,
#                            lintian, Xvfb with a session bus and AT-SPI for the tests on the
#                            X11 platform, and Python 3, which runs the examples of docs/examples
# Without an argument it installs the test set. Uses apt-get as root, or through sudo otherwise.
# Where neither can be had it prints the apt-get command to run as root and fails.
# The fonts: Liberation Sans for the window's text, Symbola for the pictures that the fields
# draw in place of tabs, line breaks and other control characters.
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools
    qt6-translations-l10n fonts-liberation2 fonts-symbola
)
package_packages=(dpkg-dev file)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    libc++-14-dev libc++abi-14-dev
    desktop-file-utils appstream lintian
    xvfb dbus-daemon at-spi2-core
    python3
)
# Qt for Windows is built from the source of Debian's own qt6-base, with Debian's Qt tools as
# the host tools (scripts/build-deps.sh).
windows_packages=(
    cmake ninja-build pkg-config qt6-base-dev qt6-tools-dev qt6-l10n-tools
    qt6-translations-l10n dpkg-dev xz-utils googletest libbenchmark-dev
    g++-mingw-w64-x86-64-posix wine wine64 nsis
    fonts-liberation2 fonts-dejavu-core fonts-symbola
    xvfb x11-utils openbox xdotool xclip imagemagick
)

case ${1:-} in
    run) packages=("${run_packages[@]}") ;;
    package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    windows) packages=("${windows_packages[@]}") ;;
    test | "")
        packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}"
            "${windows_packages[@]}")
        ;;
    *)
        echo "usage: $0 run|package|windows|test" >&2
        exit 2
        ;;
esac
need_source=no
[ "${1:-test}" = run ] || [ "${1:-test}" = package ] || need_source=yes

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Source entries for the Debian archive that apt already uses: each enabled binary entry of
# this release's suites, as a deb-src entry with the same address, suites, components and key.
source_list=/etc/apt/sources.list.d/stromy-deb-src.sources
source_entries() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 0
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && [ "$file" != "$source_list" ] || continue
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
add_source=no
if [ "$need_source" = yes ] && ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    add_source=yes
fi
if [ ${#missing[@]} -eq 0 ] && [ "$add_source" = no ]; then
    exit 0
fi

command=(apt-get install -y -q --no-install-recommends "${missing[@]}")
give_up() {
    if [ ${#missing[@]} -gt 0 ]; then
        echo "These Debian packages are missing: ${missing[*]}" >&2
    fi
    if [ "$add_source" = yes ]; then
        echo "Qt's source package cannot be fetched: apt has no deb-src entry for it." >&2
        echo "As root, run this again, or add deb-src to the Types of $(ls /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || echo 'the archive entry') and run apt-get update." >&2
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Install them as root, then run this again:" >&2
        echo "    ${command[*]}" >&2
    fi
    exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        give_up
    fi
    as_root=(sudo)
fi

if [ "$add_source" = yes ]; then
    entries=$(source_entries)
    [ -n "$entries" ] || give_up
    echo "Adding the source entries of the Debian archive to $source_list"
    printf '%s\n' "$entries" | "${as_root[@]}" tee "$source_list" >/dev/null || give_up
fi
# Others may be installing too: wait for apt's lock rather than fail on it.
lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${lock[@]}" update -q || give_up
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${command[0]}" "${lock[@]}" \
        "${command[@]:1}" </dev/null || give_up
fi
