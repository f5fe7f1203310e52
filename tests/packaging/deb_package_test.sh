#!/usr/bin/env bash
# The Debian package of this build: CPack packs the build as scripts/build-deb.sh does for a
# release build, and scripts/check-deb.sh checks its control fields and tree.
# Usage: deb_package_test.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without Debian's packaging tools.
set -euo pipefail
build="$1"
source="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (packages cmake, dpkg-dev)"
    exit 77
  fi
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log"
  exit 1
fi
bash "$source/scripts/check-deb.sh" "$out"/quillmark_*_amd64.deb
