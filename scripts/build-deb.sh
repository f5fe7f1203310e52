#!/usr/bin/env bash
# Builds Quillmark's Debian package: installs the packages of scripts/packages.txt, configures a
# release build in build-deb/ (or the folder given) without tests or benchmarks, builds it, packs it
# with CPack and checks the package (scripts/check-deb.sh). Prints the path of
# quillmark_VERSION_amd64.deb on standard output; everything else goes to standard error.
#   bash scripts/build-deb.sh && sudo apt install ./build-deb/package/quillmark_*_amd64.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-deb}"
"$root/scripts/install-dependencies.sh" >&2
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DQUILLMARK_BUILD_TESTS=OFF \
  -DQUILLMARK_BUILD_BENCH=OFF -DQUILLMARK_BUILD_DESKTOP=ON -DQUILLMARK_FUZZ=OFF -DQUILLMARK_SANITIZE=OFF >&2
rm -f "$build"/package/quillmark_*.deb
(cd "$build" && cpack -G DEB -B "$build/package") >&2
deb="$(ls "$build"/package/quillmark_*_amd64.deb)"
"$root/scripts/check-deb.sh" "$deb" >&2
echo "$deb"
