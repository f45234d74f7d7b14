#!/usr/bin/env bash
# Checks what a build installs for the desktop: installs the build folder into a scratch
# folder as /usr, then runs one check on the result.
#   desktop-file-validate  every desktop entry passes desktop-file-validate with nothing to say
#   appstream              the tree passes `appstreamcli validate-tree --no-net --strict`, which
#                          also needs the desktop entry that the metainfo launches
#   icon                   every desktop entry's icon is installed in the hicolor theme as SVG
#                          and as PNG at each size, of that size
#   entry                  every desktop entry's Exec and TryExec name an installed program,
#                          and its Icon an installed icon
#   package                cpack makes stromy_<version>_<arch>.deb holding every installed
#                          file, the program stripped, without .comment, with full RELRO,
#                          with Depends naming Qt's libraries, and
#                          desktop entries whose Exec, TryExec and Icon it holds as above
#   lintian                the package passes `lintian -I -E --pedantic` with nothing to say,
#                          or, where its Maintainer has no e-mail address, with only the two
#                          tags of that missing address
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
    icon | entry) ;;
    package) need dpkg-shlibdeps dpkg-dev ;;
    lintian) need dpkg-shlibdeps dpkg-dev; need lintian lintian ;;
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

# Makes the package from the build folder into $root/package and names it in $deb.
make_package() {
    if ! log=$(cpack --config "$build/CPackConfig.cmake" -B "$root/package" 2>&1); then
        echo "$log"
        exit 1
    fi
    debs=("$root"/package/*.deb)
    deb=${debs[0]}
}

# The value of `key` in a desktop entry's main group.
entry_value() {
    sed -n '/^\[Desktop Entry\]$/,/^\[/ s/^'"$2"'=//p' "$1"
}

# Checks that the desktop entries installed under the folder $1 (a root holding usr/) name a
# program and an icon installed there too. A program named without a folder is looked up in
# usr/bin, where the desktop finds it on PATH; an icon without one in the hicolor theme.
check_entries() {
    local tree=$1 entry key program icon
    for entry in "$tree"/usr/share/applications/*.desktop; do
        for key in Exec TryExec; do
            program=$(entry_value "$entry" "$key")
            program=${program%% *}
            if [ -z "$program" ]; then
                echo "${entry#"$tree"}: no $key"
                status=1
                continue
            fi
            [[ $program == */* ]] || program=/usr/bin/$program
            if [ ! -x "$tree$program" ] || [ ! -f "$tree$program" ]; then
                echo "${entry#"$tree"}: $key names $program, which is not installed"
                status=1
            fi
        done
        icon=$(entry_value "$entry" Icon)
        if [[ $icon == /* ]]; then
            [ -f "$tree$icon" ] && continue
        elif [ -n "$icon" ] && compgen -G "$tree/usr/share/icons/hicolor/*/apps/$icon.@(png|svg)" >/dev/null; then
            continue
        fi
        echo "${entry#"$tree"}: Icon names '$icon', which is not installed"
        status=1
    done
}

status=0
shopt -s extglob
case $check in
    entry)
        check_entries "$root"
        ;;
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
        make_package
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
        if readelf --sections "$root/unpacked/usr/bin/stromy" | grep -qF '.comment'; then
            echo "usr/bin/stromy keeps its .comment section"
            status=1
        fi
        # Full RELRO: a read-only segment after relocation, and every symbol bound at start-up.
        if ! readelf --program-headers "$root/unpacked/usr/bin/stromy" | grep -qw GNU_RELRO ||
            ! readelf --dynamic "$root/unpacked/usr/bin/stromy" | grep -qE 'FLAGS.*\bNOW\b'; then
            echo "usr/bin/stromy lacks full RELRO (GNU_RELRO and BIND_NOW)"
            status=1
        fi
        check_entries "$root/unpacked"
        depends=$(dpkg-deb --field "$deb" Depends)
        names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
        for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 qt6-qpa-plugins; do
            if ! grep -qxF "$library" <<<"$names"; then
                echo "Depends lacks $library: $depends"
                status=1
            fi
        done
        ;;
    lintian)
        make_package
        allowed=()
        maintainer=$(dpkg-deb --field "$deb" Maintainer)
        if [[ ! $maintainer =~ \<[^\>]+@[^\>]+\>$ ]]; then
            # No address to be reached at (STROMY_PACKAGE_MAINTAINER): the Maintainer field and
            # the changelog's trailer lines lack it.
            allowed=(malformed-contact bogus-mail-host-in-debian-changelog)
        fi
        # With --fail-on none it fails only when it could not check the package.
        if ! report=$(lintian -I -E --pedantic --fail-on none "$deb" 2>"$root/lintian.log"); then
            cat "$root/lintian.log"
            exit 1
        fi
        while read -r line; do
            [ -n "$line" ] || continue
            tag=$(awk '{ print $3 }' <<<"$line")
            if [[ " ${allowed[*]} " != *" $tag "* ]]; then
                echo "$line"
                status=1
            fi
        done <<<"$report"
        [ "$status" -eq 0 ] || echo "(Maintainer: $maintainer)"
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
