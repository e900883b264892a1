#!/usr/bin/env bash
# Every C++ source the tree tracks keeps the committed .clang-format.
# usage: check-format.sh <source tree> <clang-format>
set -euo pipefail
cd "$1"
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 "$2" --dry-run --Werror --style=file
