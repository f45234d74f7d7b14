#!/usr/bin/env bash
# Installs the Debian 12 packages that one use of the project needs, when any is missing:
#   install-deps.sh run      building and running the program: compiler, CMake, Ninja, Qt 6 with
#                            its translation tools and translations, fonts
#   install-deps.sh package  that, dpkg-shlibdeps, which computes the package's Depends, and
#                            file, which CPack's DEB generator runs on every packaged file
#   install-deps.sh test     that, and what the whole suite needs besides: GoogleTest, Google
#                            Benchmark, clang 14 with libFuzzer and the sanitizer run-times, the
#                            desktop-file and AppStream validators, lintian, and Xvfb with a
#                            session bus and AT-SPI for the tests on the X11 platform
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
    desktop-file-utils appstream lintian
    xvfb dbus-daemon at-spi2-core
)

case ${1:-} in
    run) packages=("${run_packages[@]}") ;;
    package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    test | "") packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 run|package|test" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

command=(apt-get install -y -q --no-install-recommends "${missing[@]}")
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

echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -q || give_up
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${command[@]}" </dev/null || give_up
