#!/usr/bin/env bash
# Renders the skin images from their vector sources: skins/src/<folder>/<name>.svg becomes
# skins/default/<folder>/<name>.png at the size the source declares; the demo knowledge base's
# pictures, demo/pictures/<name>.svg, become demo/pictures/<name>.png beside them. The PNGs are kept in the
# repository beside their sources so that a build or an installation needs no renderer; run this
# after changing a source (it needs rsvg-convert, Debian's librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command -v rsvg-convert >/dev/null || { echo "skin-images: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
cd "$root/skins/src"
find . -name '*.svg' | sort | while read -r svg; do
  out="$root/skins/default/${svg%.svg}.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert --format=png --output="$out" "$svg"
done
cd "$root/demo/pictures"
for svg in *.svg; do
  rsvg-convert --format=png --output="${svg%.svg}.png" "$svg"
done
