#!/usr/bin/env bash
# Fetches real Word, Excel and PowerPoint files made by many programs: the QA documents of
# Debian's LibreOffice source package (only its main tarball, checked against apt's SHA-256).
# Usage: tools/fetch-office-corpus.sh [folder]   (default /tmp/office-corpus; never the checkout)
# The files land in <folder>/files, flattened to one folder; the tarball is removed afterwards.
set -euo pipefail

dest=${1:-/tmp/office-corpus}
mkdir -p "$dest/files"
line=$(apt-get source --print-uris -qq libreoffice | grep -E "\.orig\.tar\.xz' " | head -n 1)
[ -n "$line" ] || { echo "no deb-src entry for libreoffice" >&2; exit 1; }
url=$(echo "$line" | cut -d"'" -f2)
name=$(echo "$line" | awk '{print $2}')
sum=$(echo "$line" | awk '{print $4}' | sed 's/^SHA256://')
tarball="$dest/$name"
[ -f "$tarball" ] || curl -fL --retry 3 -o "$tarball" "$url"
echo "$sum  $tarball" | sha256sum -c --quiet -
tmp=$(mktemp -d "$dest/extract.XXXXXX")
tar -xJf "$tarball" -C "$tmp" --wildcards --no-anchored \
  '*/qa/*.docx' '*/qa/*.xlsx' '*/qa/*.pptx' '*/qa/*.docm' '*/qa/*.xlsm' '*/qa/*.pptm'
# One flat folder; a path's folders go into its name so that no two files collide.
(cd "$tmp" && find . -type f -print0) | while IFS= read -r -d '' f; do
  flat=$(echo "${f#./*/}" | tr '/' '_')
  mv "$tmp/$f" "$dest/files/$flat"
done
rm -rf "$tmp" "$tarball"
echo "$(find "$dest/files" -type f | wc -l) files in $dest/files"
