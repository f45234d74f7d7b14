#!/usr/bin/env bash
# Renders the program's icon, window/icons/stromy.svg, to the PNG sizes that the build installs
# and embeds (window/icons/<size>x<size>/stromy.png). Run it after changing the SVG and commit
# the PNGs with it; it needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../window/icons"

for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert --width="$size" --height="$size" --output="${size}x${size}/stromy.png" stromy.svg
done
