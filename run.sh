#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target karamerio
exec ./build/default/app/karamerio
