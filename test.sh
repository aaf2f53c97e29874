#!/usr/bin/env bash
# Installs what the tests need and is missing, builds everything and runs the
# whole test suite headless, twice: in the normal build and in the build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both passes run whatever
# the first finds; the script exits non-zero if either failed.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
failed=()
for preset in default asan; do
    echo "== $preset build"
    if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" &&
        ctest --preset "$preset"; }; then
        failed+=("$preset")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "== failed: ${failed[*]}" >&2
    exit 1
fi
echo "== both passed"
