#!/usr/bin/env bash
# Installs every Debian package Quillmark needs (the list is scripts/packages.txt), then the
# independent readers of Word documents the test suite checks its documents with
# (tests/readers/package.json, versions pinned by its lock file) into tests/readers/node_modules
# with the machine's npm. Idempotent: installs nothing that is installed already.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
mapfile -t packages < <(grep -v -E '^\s*(#|$)' "$here/packages.txt")

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "All ${#packages[@]} packages are installed."
else
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Debian's nodejs comes without npm; a Node.js of another source brings its own.
if ! command -v npm >/dev/null 2>&1; then
  $sudo apt-get install -y -q --no-install-recommends npm
fi
readers="$root/tests/readers"
stamp="$readers/node_modules/.installed-lock.json"
if cmp -s "$readers/package-lock.json" "$stamp"; then
  echo "The readers in tests/readers are installed."
else
  echo "Installing the readers in tests/readers"
  # The lock file pins every version; "npm ci" refuses it on npm releases that want the other
  # platforms' builds of the validator listed too, so the lock's versions go in with install.
  npm install --prefix "$readers" --no-save --no-audit --no-fund --loglevel=error
  cp "$readers/package-lock.json" "$stamp"
fi
