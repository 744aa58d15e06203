#!/usr/bin/env bash
# Redraws the program's artwork into assets/ from assets/src/ (the icon set, the profile
# picture and the messaging mark). The committed files are what the build embeds; run this
# only to change the artwork. Needs python3, rsvg-convert (librsvg2-bin) and ImageMagick.
#   tools/make-icons.sh [--sheet FILE.png]   also writes a contact sheet of every icon
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/assets/src"
sheet=""
if [[ "${1:-}" == "--sheet" ]]; then sheet="$(realpath -m "$2")"; fi
for tool in python3 rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "make-icons: $tool is missing" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$src/artwork.py" icons "$work/svg"
python3 "$src/artwork.py" pictures "$work/svg"
mkdir -p "$work/png"
for svg in "$work"/svg/*.svg; do
  rsvg-convert "$svg" -o "$work/png/$(basename "${svg%.svg}").png"
done
# Drop metadata chunks so the committed files change only when the pictures do.
for png in "$work"/png/*-*.png; do convert "$png" -strip "PNG32:$png"; done

names=$(ls "$work"/svg/*-16.svg | xargs -n1 basename | sed 's/-16\.svg$//')
for name in $names; do
  python3 "$src/pack_ico.py" "$root/assets/$name.ico" \
    "$work/png/$name-16.png" "$work/png/$name-32.png" "$work/png/$name-48.png" \
    "$work/png/$name-56.png" "$work/png/$name-64.png"
done
convert "$work/png/video_profile.png" -strip -sampling-factor 4:2:0 -quality 86 \
  "$root/assets/video_profile.jpg"
convert "$work/png/telegram_logo.png" -strip "PNG32:$root/assets/telegram_logo.png"

if [[ -n "$sheet" ]]; then
  # Every icon at 16, 32, 48 and 64 px on white, on the sidebar's blue badge and on a dark surface.
  rows=()
  for name in $names; do
    cells=()
    for bg in '#FFFFFF' '#2354AD' '#1B2230'; do
      for px in 16 32 48 64; do
        cells+=( \( -size 72x72 "xc:$bg" "$work/png/$name-$px.png" -gravity center -composite \) )
      done
    done
    convert \( -size 190x72 xc:'#EEF2F8' -font DejaVu-Sans -pointsize 14 -fill '#1E3A6E' \
      -gravity west -annotate +8+0 "$name" \) "${cells[@]}" +append "$work/row-$name.png"
    rows+=("$work/row-$name.png")
  done
  convert "${rows[@]}" -append "$sheet"
fi
ls -l "$root"/assets/*.ico "$root/assets/video_profile.jpg" "$root/assets/telegram_logo.png" \
  | awk '{s+=$5} END {print "assets: " NR " files, " s " bytes"}'
