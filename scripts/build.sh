#!/usr/bin/env bash
# Configures and builds Quillmark. Usage: scripts/build.sh [BUILD_DIR] [extra cmake options...]
# The program directory is BUILD_DIR/bin.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --parallel "$jobs"
