#!/usr/bin/env bash
# Installs the Debian 12 packages that one use of the project needs, when any is missing:
#   install-deps.sh run      building and running the program: compiler, CMake, Ninja, Qt 6 with
#                            its translation tools and translations, fonts
#   install-deps.sh package  that, dpkg-shlibdeps, which computes the package's Depends, and
#                            file, which CPack's DEB generator runs on every packaged file
#   install-deps.sh windows  building for Windows and testing there under Wine: MinGW-w64, Wine,
#                            NSIS, the fonts the tests draw with, the tools that unpack Debian
#                            source packages (scripts/build-deps.sh fetches them through an apt
#                            configuration of its own), and Xvfb, openbox, xdotool and xclip,
#                            which try the installer
#   install-deps.sh test     all of the above, and what the whole suite needs besides:
#                            GoogleTest, Google Benchmark, clang 14 with libFuzzer, the sanitizer
#                            run-times and libc++, the desktop-file and AppStream validators,
#                            lintian, Xvfb with a session bus and AT-SPI for the tests on the
#                            X11 platform, and Python 3, which runs the examples of docs/examples
# Without an argument it installs the test set. Uses apt-get as root, or through sudo otherwise.
# Where neither can be had it prints the apt-get command to run as root and fails. It changes
# nothing of apt's own configuration: /etc/apt is as it was, the files that packages would add
# there left out.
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
missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

# Earlier versions fetched Qt's source through an entry of their own in apt's sources.
earlier_entry=/etc/apt/sources.list.d/stromy-deb-src.sources
if [ -f "$earlier_entry" ]; then
    echo "Note: nothing needs $earlier_entry any more, which an earlier version of this" >&2
    echo "script added; as root, remove it and run apt-get update." >&2
fi
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

# A package may bring a file for apt itself (appstream brings an apt hook that makes every
# apt-get update fetch its metadata): dpkg leaves such files out, so that apt is configured
# as it was. Nothing of the project needs them.
command=(apt-get install -y -q --no-install-recommends
    -o 'DPkg::Options::=--path-exclude=/etc/apt/*' "${missing[@]}")
give_up() {
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "    ${command[*]}" >&2
    exit 1
}
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        give_up
    fi
    as_root=(sudo)
fi

# Others may be installing too: wait for apt's lock rather than fail on it.
lock=(-o DPkg::Lock::Timeout=600)
"${as_root[@]}" apt-get "${lock[@]}" update -q || give_up
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${command[0]}" "${lock[@]}" \
    "${command[@]:1}" </dev/null || give_up
