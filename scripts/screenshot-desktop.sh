#!/usr/bin/env bash
# Starts the desktop program on a virtual X display (Xvfb) with a few PDF files in its list and
# saves two screenshots: the main window, and the main window with its Edit menu open.
# Usage: scripts/screenshot-desktop.sh [BUILD_DIR] [OUTPUT_DIR]
# Default BUILD_DIR is build/, default OUTPUT_DIR is BUILD_DIR/screenshots. Needs xvfb-run, xdotool
# and ImageMagick's import (all in scripts/packages.txt). import, unlike xwd, also catches the
# pop-up menu's own window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
program="$build/bin/quillmark"
if [ ! -x "$program" ]; then
  echo "error: $program not found; build first with scripts/build.sh" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A few PDF files for the list: copies of the sample that ships with Quillmark.
for name in "Annual report 2025.pdf" "invoice-0042.pdf" "user manual.pdf" "scan 7.pdf"; do
  cp "$root/resources/samples/sample.pdf" "$work/$name"
done
mkdir -p "$out"

export QUILLMARK_SHOT_PROGRAM="$program" QUILLMARK_SHOT_WORK="$work" QUILLMARK_SHOT_OUT="$out"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  # "-embedding" starts without the splash and the tip of the day.
  "$QUILLMARK_SHOT_PROGRAM" -embedding "$QUILLMARK_SHOT_WORK"/*.pdf &
  pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  window="$(xdotool search --sync --name "Marrowfield - Quillmark 2.1" | head -n 1)"
  sleep 2
  import -window root "$QUILLMARK_SHOT_OUT/desktop.png"
  xdotool windowfocus --sync "$window" || true
  xdotool key --window "$window" alt+e
  sleep 2
  import -window root "$QUILLMARK_SHOT_OUT/desktop-edit-menu.png"
'
echo "Screenshots: $out/desktop.png $out/desktop-edit-menu.png"
