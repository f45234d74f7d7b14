#!/usr/bin/env bash
# Renders the program's icon, window/icons/stromy.svg, to the PNG sizes that the build installs
# and embeds (window/icons/<size>x<size>/stromy.png), and those to the Windows icon that the
# Windows program carries (window/icons/stromy.ico). Run it after changing the SVG and commit
# what it made with it; it needs rsvg-convert (Debian package librsvg2-bin) and ImageMagick's
# convert (imagemagick).
set -euo pipefail
cd "$(dirname "$0")/../window/icons"

for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert --width="$size" --height="$size" --output="${size}x${size}/stromy.png" stromy.svg
done

# Windows shows these sizes; 256 is stored as PNG.
convert {16,24,32,48,64,128,256}x*/stromy.png stromy.ico
