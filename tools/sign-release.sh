#!/usr/bin/env bash
# Signs a release for self-update: writes FILE.sig (the 64-byte Ed25519 signature that the
# program checks against its "update.public_key" setting) beside FILE. The maker's secret key
# comes from the file named by DOKVELA_SIGNING_KEY_FILE, or from DOKVELA_SIGNING_KEY (hex); it is
# never stored in the repository. Without a key the release stays unsigned and this says so.
#
#   tools/sign-release.sh FILE                 sign FILE
#   tools/sign-release.sh keygen SECRET-FILE   make the key pair once; prints the public key
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/build/sign/dokvela-sign
src=$root/tools/sign/dokvela_sign.cpp
if [ ! -x "$tool" ] || [ "$src" -nt "$tool" ]; then
  mkdir -p "$(dirname "$tool")"
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -Wall -Wextra "$src" -o "$tool" $(pkg-config --cflags --libs libsodium)
fi
if [ "${1:-}" = keygen ]; then
  exec "$tool" keygen "${2:?usage: tools/sign-release.sh keygen SECRET-FILE}"
fi
file=${1:?usage: tools/sign-release.sh FILE | keygen SECRET-FILE}
if [ -z "${DOKVELA_SIGNING_KEY_FILE:-}" ] && [ -z "${DOKVELA_SIGNING_KEY:-}" ]; then
  rm -f "$file.sig"
  echo "no signing key (DOKVELA_SIGNING_KEY_FILE or DOKVELA_SIGNING_KEY): the release is unsigned"
  exit 0
fi
"$tool" sign "$file"
