#!/usr/bin/env bash
# Draws the program's icon set into assets/ with ImageMagick. The committed .ico files are what
# the build embeds; run this only to change the artwork.
set -euo pipefail
cd "$(dirname "$0")/../assets"
convert -size 256x256 xc:none -fill '#1F6FEB' -draw 'roundrectangle 10,10 245,245 52,52' \
  -fill white -font DejaVu-Sans-Bold -pointsize 168 -gravity center -annotate +0+4 'D' \
  -define icon:auto-resize=64,56,48,32,16 Dokvela.ico
