#!/usr/bin/env bash
# The release command: builds Dokvela.exe optimised (build/release, the whole tree, no test
# settings), strips it, keeps its debug information beside it in Dokvela.debug (found through the
# executable's debug link, for crash analysis), checks that it imports only Windows' own DLLs and
# prints its size and SHA-256. The results are in build/release/dist/.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$DOKVELA_ROOT"
dokvela_windows_deps
dokvela_pdfjs

cmake --preset windows-release >/dev/null
cmake --build --preset windows-release -j "$(nproc)" --target Dokvela

objcopy=x86_64-w64-mingw32-objcopy
dist=build/release/dist
rm -rf "$dist"
mkdir -p "$dist"
"$objcopy" --only-keep-debug build/release/Dokvela.exe "$dist/Dokvela.debug"
"$objcopy" --strip-all build/release/Dokvela.exe "$dist/Dokvela.exe"
# The link holds the debug file's name and checksum; a debugger looks for it beside the program.
(cd "$dist" && "$objcopy" --add-gnu-debuglink=Dokvela.debug Dokvela.exe)

bash tools/check-imports.sh "$dist/Dokvela.exe"

# The signature for self-update, Dokvela.exe.sig beside it (the executable itself is unchanged).
bash tools/sign-release.sh "$dist/Dokvela.exe"

size=$(stat -c %s "$dist/Dokvela.exe")
sha=$(sha256sum "$dist/Dokvela.exe" | cut -d' ' -f1)
echo "Dokvela.exe: $size bytes ($(( (size + 1023) / 1024 )) KiB)"
echo "SHA-256: $sha"
echo "debug information: $dist/Dokvela.debug ($(stat -c %s "$dist/Dokvela.debug") bytes)"
echo "release: $DOKVELA_ROOT/$dist/Dokvela.exe"
