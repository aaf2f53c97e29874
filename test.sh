#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# headless. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
