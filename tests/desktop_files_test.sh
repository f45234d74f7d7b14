#!/usr/bin/env bash
# Checks what a build installs for the desktop: installs the build folder into a scratch
# folder as /usr, then runs one check on the result.
#   desktop-file-validate  every desktop entry passes desktop-file-validate with nothing to say
#   appstream              the tree passes `appstreamcli validate-tree --no-net --strict`, which
#                          also needs the desktop entry that the metainfo launches
#   icon                   every desktop entry's icon is installed in the hicolor theme as SVG
#                          and as PNG at each size, of that size
#   package                cpack makes stromy_<version>_<arch>.deb holding every installed
#                          file, the program stripped, with Depends naming Qt's libraries
# Usage: desktop_files_test.sh CHECK BUILD_FOLDER. Exits 77 (skipped) when the check's
# validator is not installed.
set -euo pipefail
check=$1
build=$2

need() {
    if ! command -v "$1" >/dev/null; then
        echo "SKIPPED: $1 is not installed (Debian package $2); bash scripts/install-deps.sh test installs it"
        exit 77
    fi
}
case $check in
    desktop-file-validate) need desktop-file-validate desktop-file-utils ;;
    appstream) need appstreamcli appstream ;;
    icon) ;;
    package) need dpkg-shlibdeps dpkg-dev ;;
    *) echo "unknown check: $check" >&2; exit 2 ;;
esac

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
share=$root/usr/share
entries=("$share"/applications/*.desktop)
if [ ! -f "${entries[0]}" ]; then
    echo "no desktop entry installed under /usr/share/applications" >&2
    exit 1
fi

status=0
case $check in
    desktop-file-validate)
        for entry in "${entries[@]}"; do
            # It exits non-zero on errors only; a warning or hint is a failure here too.
            if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
                echo "${entry#"$root"}: $report"
                status=1
            fi
        done
        ;;
    appstream)
        appstreamcli validate-tree --no-net --strict --pedantic "$root" || status=1
        ;;
    package)
        if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$root/package" 2>&1); then
            echo "$log"
            exit 1
        fi
        debs=("$root"/package/*.deb)
        deb=${debs[0]}
        if [[ ! $(basename "$deb") =~ ^stromy_[0-9.]+_$(dpkg --print-architecture)\.deb$ ]]; then
            echo "package named $(basename "$deb")"
            status=1
        fi
        listing=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
        while read -r file; do
            if ! grep -qxF ".${file#"$root"}" <<<"$listing"; then
                echo "not in the package: ${file#"$root"}"
                status=1
            fi
        done < <(find "$root/usr" -type f)
        dpkg-deb --extract "$deb" "$root/unpacked"
        if readelf --sections "$root/unpacked/usr/bin/stromy" | grep -qE '\.(symtab|debug_)'; then
            echo "usr/bin/stromy is not stripped"
            status=1
        fi
        depends=$(dpkg-deb --field "$deb" Depends)
        names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
        for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 qt6-qpa-plugins; do
            if ! grep -qxF "$library" <<<"$names"; then
                echo "Depends lacks $library: $depends"
                status=1
            fi
        done
        ;;
    icon)
        for entry in "${entries[@]}"; do
            icon=$(sed -n 's/^Icon=//p' "$entry")
            apps=$share/icons/hicolor
            if [ ! -f "$apps/scalable/apps/$icon.svg" ]; then
                echo "${entry#"$root"}: no scalable icon $icon.svg"
                status=1
            fi
            for size in 16 22 24 32 48 64 128 256; do
                png=$apps/${size}x${size}/apps/$icon.png
                if [ ! -f "$png" ]; then
                    echo "${entry#"$root"}: no ${size}x${size} icon $icon.png"
                    status=1
                    continue
                fi
                # A PNG's width and height are the big-endian words at bytes 16 and 20.
                read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
                width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
                height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
                if [ "$width" -ne "$size" ] || [ "$height" -ne "$size" ]; then
                    echo "${png#"$root"} is ${width}x${height}"
                    status=1
                fi
            done
        done
        ;;
esac
exit $status
