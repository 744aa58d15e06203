#!/usr/bin/env bash
# Builds the Windows build's libraries from Debian's source packages into a cache folder
# outside the checkout. Prints the staging prefix on its last line of output.
# The cache key covers the library versions and this script, so a second run is instant.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
versions="curl=7.88.1 re2=20220601 utf8proc=2.8.0 libzip=1.7.3 libsodium=1.0.18 libjpeg-turbo=2.1.5 cpp-httplib=0.11.4 googletest=system"
key=$( (echo "$versions"; cat "$here/build-windows-deps.sh" "$here/../cmake/mingw-toolchain.cmake" "$here"/windows-deps/*) \
  | sha256sum | cut -c1-16)
cache=${DOKVELA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/dokvela-deps}
prefix="$cache/win64-$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$prefix.work" "$prefix"
mkdir -p "$prefix.work" "$prefix"
work="$prefix.work"
toolchain="$here/../cmake/mingw-toolchain.cmake"
cmake_common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDOKVELA_WIN_DEPS="$prefix"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

say() { echo "[windows deps] $* (${SECONDS} s)" >&2; }
# Each library builds in a subshell of its own with a log of its own (log=...), all at once: most
# of a library's time is its configure step on one processor.
run() { "$@" >>"$log" 2>&1 || { say "failed: $*"; tail -n 40 "$log" >&2; exit 1; }; }

fetch() { # package -> extracted source folder
  local pkg=$1
  (cd "$work" && apt-get source -q "$pkg" >>"$log" 2>&1) || { say "apt-get source $pkg failed"; tail -n 20 "$log" >&2; exit 1; }
}

cmake_lib() { # src build [extra args...]
  local src=$1 bld=$2; shift 2
  run cmake -S "$src" -B "$bld" "${cmake_common[@]}" "$@"
  run cmake --build "$bld" -j "$jobs"
  run cmake --install "$bld"
}

build_zlib_link() {
  # Debian's MinGW zlib lives in the sysroot; the toolchain finds it there.
  test -f /usr/x86_64-w64-mingw32/lib/libz.a || { say "libz-mingw-w64-dev is missing"; exit 1; }
}

build_re2() {
  say "RE2"
  fetch re2
  local src; src=$(find "$work" -maxdepth 1 -type d -name 're2-*' | head -n 1)
  # The dfsg source lacks the generated Unicode tables; make them from Debian's unicode-data.
  if ! grep -q debian-unicode-data "$src/debian/patches/series" 2>/dev/null; then
    (cd "$src" && patch -p1 < debian/patches/debian-unicode-data.patch >>"$log" 2>&1)
  fi
  (cd "$src/re2" && perl make_perl_groups.pl > perl_groups.cc \
     && python3 make_unicode_groups.py > unicode_groups.cc \
     && python3 make_unicode_casefold.py > unicode_casefold.cc) >>"$log" 2>&1 \
     || { say "RE2 table generation failed"; tail -n 20 "$log" >&2; exit 1; }
  cmake_lib "$src" "$work/re2-build" -DRE2_BUILD_TESTING=OFF
}

build_utf8proc() {
  say "utf8proc"
  fetch utf8proc
  local src; src=$(find "$work" -maxdepth 1 -type d -name 'utf8proc-*' | head -n 1)
  cmake_lib "$src" "$work/utf8proc-build" -DUTF8PROC_INSTALL=ON
}

build_libzip() {
  say "libzip"
  fetch libzip
  local src; src=$(find "$work" -maxdepth 1 -type d -name 'libzip-*' | head -n 1)
  cmake_lib "$src" "$work/libzip-build" -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

build_curl() {
  say "curl"
  fetch curl
  local src; src=$(find "$work" -maxdepth 1 -type d -name 'curl-*' | head -n 1)
  # curl's configure asks the compiler some 260 questions, two minutes on one processor: with the
  # compiler they were recorded from, the recorded answers (the same curl_config.h).
  local checks="$here/windows-deps/curl-checks.cmake" seed=()
  local toolchain; toolchain=$(dpkg-query -W -f='${Package}=${Version} ' gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)
  if grep -qxF "# toolchain: ${toolchain% }" "$checks"; then seed=(-C "$checks"); else say "curl: a compiler other than the recorded one, so every check runs"; fi
  cmake_lib "$src" "$work/curl-build" "${seed[@]}" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF \
    -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=ON -DHTTP_ONLY=ON \
    -DENABLE_UNICODE=ON -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
}

build_sodium() {
  say "libsodium"
  fetch libsodium
  local src; src=$(find "$work" -maxdepth 1 -type d -name 'libsodium-*' | head -n 1)
  (cd "$src" && ./autogen.sh -s >>"$log" 2>&1 \
     && ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
          --disable-shared --enable-static --prefix="$prefix" >>"$log" 2>&1 \
     && make -j "$jobs" >>"$log" 2>&1 && make install >>"$log" 2>&1) \
     || { say "libsodium failed"; tail -n 40 "$log" >&2; exit 1; }
}

build_libjpeg_turbo() {
  say "libjpeg-turbo"
  fetch libjpeg-turbo
  local src; src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
  # The TurboJPEG library with its SIMD code (NASM, as Debian builds it).
  cmake_lib "$src" "$work/libjpeg-turbo-build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
    -DWITH_JAVA=OFF -DREQUIRE_SIMD=ON
}

build_gtest() {
  say "googletest"
  test -d /usr/src/googletest || { say "googletest sources are missing"; exit 1; }
  cmake_lib /usr/src/googletest "$work/gtest-build" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON
}

stage_headers() {
  say "header-only libraries"
  fetch cpp-httplib
  local src; src=$(find "$work" -maxdepth 1 -type d -name '*httplib*' | head -n 1)
  mkdir -p "$prefix/include/stb"
  cp "$src/httplib.h" "$prefix/include/"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp /usr/include/stb/stb_image.h "$prefix/include/stb/"
}

build_zlib_link
pids=()
for step in stage_headers build_re2 build_utf8proc build_libzip build_curl build_sodium build_libjpeg_turbo build_gtest; do
  (log="$work/$step.log"; "$step"; say "$step done") &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ $failed -eq 0 ] || { say "a library failed to build; its log is in $work"; exit 1; }
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
