#!/usr/bin/env bash
# Every C++ source of ours the tree tracks keeps the committed .clang-format; third_party/
# keeps its projects' own styles.
# usage: check-format.sh <source tree> <clang-format>
set -euo pipefail
cd "$1"
git ls-files -z -- '*.cpp' '*.h' '*.c' ':!third_party/' | xargs -0 "$2" --dry-run --Werror --style=file
