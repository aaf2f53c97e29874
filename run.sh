#!/usr/bin/env bash
# Installs what building and running the program need and is missing, builds
# the program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --run
cmake --preset default >/dev/null
cmake --build --preset default --target karamerio
exec ./build/default/app/karamerio
