#!/usr/bin/env bash
# Installs what is missing, builds the optimised program, installs it with its desktop entry
# under PREFIX (default ~/.local) and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
prefix=${PREFIX:-$HOME/.local}
cmake --preset release
cmake --build --preset release --target stromy
cmake --install build/release --prefix "$prefix"
exec "$prefix/bin/stromy"
