#!/usr/bin/env bash
# Builds every package users install from into build/packages/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
packages="$root/build/packages"

bash "$root/packaging/windows/package.sh" "$packages"
