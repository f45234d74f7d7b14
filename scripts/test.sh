#!/usr/bin/env bash
# The whole suite from scratch: installs what is missing, then builds and runs every test in
# the optimised build, the tree logic's tests with libc++, each fuzz target for a bounded time,
# every test again under AddressSanitizer and UndefinedBehaviorSanitizer, and every test
# built for Windows under Wine. Any failure or finding fails it.
#   FUZZ_SECONDS   how long each fuzz target runs (default 60; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Setting up leaves apt's configuration as it found it: every file of /etc/apt, its kind,
# mode, link target and checksum, compared before and after install-deps.sh and again after
# the Windows build, which fetches Qt's source.
apt_listing() {
    find /etc/apt -printf '%y %m %p -> %l\n' | LC_ALL=C sort
    find /etc/apt -type f -readable -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
}
apt_before=$(mktemp)
trap 'rm -f "$apt_before"' EXIT
apt_listing >"$apt_before"
check_apt_unchanged() {
    if ! apt_listing | diff -u "$apt_before" - >&2; then
        echo "/etc/apt changed $1 (above: before, after)" >&2
        exit 1
    fi
    echo "/etc/apt is as it was $1 ($(wc -l <"$apt_before") lines of listing)"
}

bash scripts/install-deps.sh test
check_apt_unchanged "after install-deps.sh test"

cmake --workflow --preset release
# The tree logic against a second standard library, LLVM's libc++.
cmake --workflow --preset libcxx

fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
    cmake --preset fuzz
    cmake --build --preset fuzz
    for target in comparison differential tokens; do
        # Long enough for texts that fill many blocks of the tokeniser; the differential target
        # builds its texts from its bytes, a few hundred bytes long from the default length.
        max_len=65536
        [ "$target" = differential ] && max_len=4096
        work=$(mktemp -d)
        echo "Fuzzing $target for ${fuzz_seconds}s (inputs up to $max_len bytes)"
        # New inputs go to the first folder, so the checked-in seeds stay as they are.
        # libFuzzer writes what it finds to the current folder.
        if ! (cd "$work" && "$root/build/fuzz/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" \
                -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
                "$work" "$root/fuzz/corpus/$target" </dev/null >"$work/log" 2>&1); then
            tail -n 60 "$work/log"
            echo "fuzz_$target found a fault; the input is in $work" >&2
            exit 1
        fi
        grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$work/log"
        rm -rf "$work"
    done
fi
cmake --workflow --preset asan
# Last: the same suite built for Windows and run under Wine. Its first run builds Qt for
# Windows (see docs/windows.md).
cmake --workflow --preset windows
# The zip and the installer, and the installer tried as a user would under Wine, on an X
# display of its own.
cmake --workflow --preset windows-package
check_apt_unchanged "after the Windows build"
installer=$(ls -t build/windows-package/stromy-*-win64.exe | head -n 1)
bash scripts/windows-installer-test.sh "$installer"
