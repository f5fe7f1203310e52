#!/usr/bin/env bash
# Checks a Quillmark Debian package without installing it: its control fields (name, version,
# architecture, and the run-time packages it depends on, those dpkg-shlibdeps found in the binaries
# and those the programs run or read) and its tree (the program directory, the links on the path,
# the desktop entry, icon and metainfo, the manual pages, the completion).
# Usage: scripts/check-deb.sh quillmark_VERSION_amd64.deb
set -euo pipefail
deb="${1:?usage: check-deb.sh quillmark_VERSION_amd64.deb}"
root="$(cd "$(dirname "$0")/.." && pwd)"
version="$(sed -n 's/^project(Quillmark VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local description="$1"
  shift
  if "$@" >/dev/null 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $description" >&2
  fi
}

field() { dpkg-deb --field "$deb" "$1"; }
contents="$(dpkg-deb --contents "$deb" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }')"
has() { grep -qxF -- "$1" <<<"$contents"; }
depends="$(field Depends)"
# A dependency on the package, or an alternative that names it, with or without a version.
depends_on() { tr ',' '\n' <<<"$depends" | grep -qE "(^|\| )\s*$1( \(|\s*$| \|)"; }

check "file name quillmark_${version}_amd64.deb" test "$(basename "$deb")" = "quillmark_${version}_amd64.deb"
check "Package: quillmark" test "$(field Package)" = quillmark
check "Version: $version" test "$(field Version)" = "$version"
check "Architecture: amd64" test "$(field Architecture)" = amd64
check "a Maintainer" test -n "$(field Maintainer)"
check "a synopsis, then the description" test "$(field Description | sed -n 2p)" = " Quillmark converts PDF files into Word documents in batches: every page is"

desktop=no
has "./usr/lib/quillmark/quillmark" && desktop=yes

# Libraries the binaries link, as dpkg-shlibdeps names them, and what the programs need at run time.
for package in 'libpoppler[0-9]+' libsodium23 libfreetype6 libfontconfig1 zlib1g 'libstdc\+\+6' libc6 \
               'libtesseract[0-9]+' tesseract-ocr-eng poppler-data libreoffice-writer-nogui libreoffice-writer \
               fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea fonts-dejavu-core; do
  check "Depends names $package" depends_on "$package"
done
check "the office suite is either writer package" grep -q "libreoffice-writer-nogui | libreoffice-writer" <<<"$depends"
if [ "$desktop" = yes ]; then
  for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    check "Depends names $package" depends_on "$package"
  done
fi
if has "./usr/lib/quillmark/docx"; then
  check "Depends names libzip4 (the docx writer)" depends_on libzip4
fi

programs=(quillmark-cli)
[ "$desktop" = yes ] && programs+=(quillmark)
for program in "${programs[@]}"; do
  check "/usr/bin/$program links to the program directory" has "./usr/bin/$program -> ../lib/quillmark/$program"
done
for path in quillmark-cli rtf config.ini web.ini tips.txt manual.html Resource/config.lst \
            office/QuillmarkOffice/script.xlb office/QuillmarkOffice/Finish.xba; do
  check "/usr/lib/quillmark/$path" has "./usr/lib/quillmark/$path"
done
check "PDF core data in Resource/CMap" grep -q '^\./usr/lib/quillmark/Resource/CMap/.' <<<"$contents"
check "quillmark-cli(1)" has "./usr/share/man/man1/quillmark-cli.1.gz"
check "bash completion" has "./usr/share/bash-completion/completions/quillmark-cli"
if [ "$desktop" = yes ]; then
  id=com.marrowfield.Quillmark
  check "quillmark(1)" has "./usr/share/man/man1/quillmark.1.gz"
  check "desktop entry" has "./usr/share/applications/$id.desktop"
  check "icon" has "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  check "metainfo" has "./usr/share/metainfo/$id.metainfo.xml"
fi
check "no test program in the package" bash -c "! grep -q '_tests\$' <<<\"\$1\"" _ "$contents"
check "nothing outside /usr" bash -c "! grep -v '^\./usr/' <<<\"\$1\" | grep -qv '^\./\$'" _ "$contents"

echo "Depends: $depends"
echo "check-deb: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
