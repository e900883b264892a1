#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

krellform_require_packages "${KRELLFORM_BUILD_PACKAGES[@]}" "${KRELLFORM_TEST_PACKAGES[@]}"

build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(krellform_jobs)"
ctest --test-dir "$build" --output-on-failure --parallel "$(krellform_jobs)"
