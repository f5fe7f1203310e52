#!/usr/bin/env bash
# Installs a Quillmark .deb on a fresh Debian 12 system and converts the sample PDF there: the
# system is made with debootstrap from Debian's own archive (minbase: nothing of Quillmark's
# dependencies), `apt-get install ./quillmark_*.deb` brings in what the package depends on, and a
# new user (not root) runs the installed quillmark-cli on resources/samples/sample.pdf, as RTF, as
# .doc through LibreOffice and as .docx, and starts and ends the desktop program offscreen. Shows that the
# package's dependencies are complete and that the installed, read-only tree works.
# Usage (as root): scripts/try-deb-on-clean-debian.sh DEB [WORK_DIR]   (default build-clean-debian/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="$(realpath "${1:?usage: try-deb-on-clean-debian.sh quillmark_VERSION_amd64.deb [WORK_DIR]}")"
work="${2:-$root/build-clean-debian}"
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root: debootstrap and chroot need it" >&2
  exit 2
fi
command -v debootstrap >/dev/null || apt-get install -y -q --no-install-recommends debootstrap
system="$work/rootfs"
if [ ! -x "$system/usr/bin/apt-get" ]; then
  rm -rf "$system"
  debootstrap --variant=minbase bookworm "$system" http://deb.debian.org/debian
fi
cp "$deb" "$system/tmp/quillmark.deb"
cp "$root/resources/samples/sample.pdf" "$system/tmp/sample.pdf"
cp /etc/resolv.conf "$system/etc/resolv.conf"

# In a mount namespace of its own, so /proc and /dev go away with it.
unshare --mount --propagation private -- bash -euo pipefail -c '
  system="$1"
  mount -t proc proc "$system/proc"
  mount --bind /dev "$system/dev"
  in_system() { chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
  in_system apt-get update -q
  in_system apt-get install -y -q --no-install-recommends /tmp/quillmark.deb
  in_system dpkg -s quillmark | sed -n "/^Depends/p"
  in_system id tester >/dev/null 2>&1 || in_system useradd --create-home tester
  as_tester() { chroot "$system" env -i PATH=/usr/bin:/bin HOME=/home/tester USER=tester \
                  setpriv --reuid=tester --regid=tester --init-groups -- "$@"; }
  in_system sh -c "rm -rf /home/tester/work && mkdir /home/tester/work && cp /tmp/sample.pdf /home/tester/work/ && chown -R tester: /home/tester/work"
  echo "== quillmark-cli version"
  as_tester quillmark-cli version
  echo "== quillmark-cli convert --format rtf"
  as_tester quillmark-cli convert --jobs 1 --format rtf /home/tester/work/sample.pdf
  echo "== quillmark-cli convert (a .doc through LibreOffice)"
  as_tester quillmark-cli convert --jobs 1 /home/tester/work/sample.pdf
  echo "== quillmark-cli convert --format docx"
  as_tester quillmark-cli convert --jobs 1 --format docx /home/tester/work/sample.pdf
  in_system ls -l /home/tester/work
  echo "== quillmark, offscreen, ended by SIGTERM"
  as_tester sh -c "QT_QPA_PLATFORM=offscreen quillmark -embedding & pid=\$!; sleep 5; kill -TERM \$pid; wait \$pid; echo exit \$?"
  in_system sh -c "ls -l /home/tester/.config/quillmark/ && cat /home/tester/.config/quillmark/Settings.ini | head -5"
  in_system sh -c "ls /usr/lib/quillmark/Settings.ini 2>/dev/null && echo UNEXPECTED || echo no Settings.ini in /usr/lib/quillmark"
' bash "$system"
