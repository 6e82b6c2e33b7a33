#!/usr/bin/env bash
# Unpacks the Debian source packages the browser build compiles (Lua 5.4,
# SDL2, SDL2_ttf, SDL2_image, FreeType) into DIR with `apt-get source`, once:
# a package already unpacked there is kept. Needs the deb-src lines that
# tools/setup.sh web turns on.
set -euo pipefail
dir=${1:?usage: fetch_sources.sh DIR}
mkdir -p "$dir"
cd "$dir"
want=(lua5.4:lua5.4-* libsdl2:libsdl2-2.* libsdl2-ttf:libsdl2-ttf-* libsdl2-image:libsdl2-image-* freetype:freetype-*)
missing=()
for entry in "${want[@]}"; do
  pkg=${entry%%:*}
  pattern=${entry#*:}
  found=no
  for d in $pattern; do
    [ -d "$d" ] && found=yes
  done
  [ "$found" = yes ] || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "web: unpacking Debian sources of ${missing[*]}"
if ! apt-get source -qq "${missing[@]}" >apt-source.log 2>&1; then
  cat apt-source.log >&2
  echo "web: apt-get source failed; run 'bash tools/setup.sh web' (it turns on Debian's source lines)" >&2
  exit 1
fi
