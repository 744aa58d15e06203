#!/usr/bin/env bash
# Installs the Debian packages both builds and the tests need; a no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libcurl4-openssl-dev libre2-dev libutf8proc-dev libzip-dev zlib1g-dev nlohmann-json3-dev
  libsodium-dev libssl-dev libturbojpeg0-dev libstb-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine64 xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation2 fonts-freefont-ttf ccache
  unicode-data python3-six autoconf automake libtool dpkg-dev perl python3 nasm
  qpdf libtasn1-doc shared-mime-info bzip2-doc libjpeg-turbo-progs
  chromium nodejs
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_src=0
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
  need_src=1
fi

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

if [ "$need_src" = 1 ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
  # apt-get source needs deb-src entries for the same archive.
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    | $SUDO tee /etc/apt/sources.list.d/dokvela-src.sources >/dev/null
  missing+=("__update__")
fi

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  real=()
  for p in "${missing[@]}"; do [ "$p" = "__update__" ] || real+=("$p"); done
  if [ ${#real[@]} -gt 0 ]; then
    $SUDO apt-get install -y -q --no-install-recommends "${real[@]}"
  fi
fi
