#!/usr/bin/env bash
# The window at start, on a real X display, is the picture in docs/, pixel
# for pixel: the Commands page as it opens and the Remote page on top.
# korvane-shot draws the real window as the program builds it.
set -u
shot=$1 docs=$2
command -v xvfb-run >/dev/null || { echo "SKIP: needs xvfb-run"; exit 0; }
fc-list 2>/dev/null | grep -q 'DejaVuSansCondensed.ttf' || { echo "SKIP: the pictures are drawn in DejaVu Sans Condensed (fonts-dejavu-extra), not installed here"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
rc=0
for page in commands remote; do
  if ! QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$shot" --page "$page" --out "$dir/$page.png"; then
    echo "FAIL: korvane-shot could not draw the $page page"
    rc=1
  elif cmp -s "$dir/$page.png" "$docs/$page.png"; then
    echo "PASS: the window with the $page page is docs/$page.png"
  else
    echo "FAIL: the window with the $page page differs from docs/$page.png"
    rc=1
  fi
done
exit $rc
