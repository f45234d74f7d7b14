#!/usr/bin/env bash
# Installs what building and running need, builds the optimised program alone (no tests),
# installs it stripped with its desktop entry, icons and metainfo under PREFIX (default
# ~/.local) and opens the window; with no display it says where the program is instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh run
prefix=${PREFIX:-$HOME/.local}
cmake --preset app
cmake --build --preset app
cmake --install build/app --prefix "$prefix" --strip

case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "Note: $prefix/bin is not on PATH; the menu entry runs stromy only once it is." ;;
esac
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Installed $prefix/bin/stromy. There is no display here (neither DISPLAY nor"
    echo "WAYLAND_DISPLAY is set), so the window is not opened; start it from a desktop."
    exit 0
fi
exec "$prefix/bin/stromy"
