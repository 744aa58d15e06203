# Third-party libraries, one imported target: dokvela::deps.
#   native  - Debian's -dev packages;
#   windows - static builds staged by tools/build-windows-deps.sh in DOKVELA_WIN_DEPS.
set(DOKVELA_HTTPLIB_DIR "" CACHE PATH "Folder holding cpp-httplib's httplib.h and httplib.cc")
add_library(dokvela_deps INTERFACE)
add_library(dokvela::deps ALIAS dokvela_deps)
find_package(Threads REQUIRED)

if(DOKVELA_WINDOWS)
  if(NOT DOKVELA_WIN_DEPS)
    message(FATAL_ERROR "DOKVELA_WIN_DEPS must name the staged Windows libraries (tools/build-windows-deps.sh)")
  endif()
  set(dep "${DOKVELA_WIN_DEPS}")
  foreach(lib curl re2 utf8proc zip sodium turbojpeg)
    find_library(DOKVELA_LIB_${lib} NAMES ${lib} lib${lib} PATHS "${dep}/lib" NO_DEFAULT_PATH REQUIRED)
  endforeach()
  # The static archive by its full name: "z" alone finds the import library of zlib1.dll, a DLL
  # that Windows does not have (Wine does, so only the import check of the tests notices).
  find_library(DOKVELA_LIB_zlib_static NAMES libz.a REQUIRED)
  target_include_directories(dokvela_deps SYSTEM INTERFACE "${dep}/include" "${dep}/include/stb")
  target_compile_definitions(dokvela_deps INTERFACE CURL_STATICLIB UTF8PROC_STATIC SODIUM_STATIC)
  target_link_libraries(dokvela_deps INTERFACE
    ${DOKVELA_LIB_curl} ${DOKVELA_LIB_re2} ${DOKVELA_LIB_utf8proc} ${DOKVELA_LIB_zip} ${DOKVELA_LIB_sodium}
    ${DOKVELA_LIB_turbojpeg}
    ${DOKVELA_LIB_zlib_static} ws2_32 crypt32 bcrypt secur32 wldap32 normaliz advapi32 iphlpapi Threads::Threads)
  set(DOKVELA_GTEST_ROOT "${dep}")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DK_CURL REQUIRED IMPORTED_TARGET libcurl)
  pkg_check_modules(DK_RE2 REQUIRED IMPORTED_TARGET re2)
  pkg_check_modules(DK_UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  pkg_check_modules(DK_ZIP REQUIRED IMPORTED_TARGET libzip)
  pkg_check_modules(DK_SODIUM REQUIRED IMPORTED_TARGET libsodium)
  pkg_check_modules(DK_ZLIB REQUIRED IMPORTED_TARGET zlib)
  pkg_check_modules(DK_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(OpenSSL REQUIRED)
  target_include_directories(dokvela_deps SYSTEM INTERFACE /usr/include/stb)
  target_link_libraries(dokvela_deps INTERFACE PkgConfig::DK_CURL PkgConfig::DK_RE2 PkgConfig::DK_UTF8PROC
    PkgConfig::DK_ZIP PkgConfig::DK_SODIUM PkgConfig::DK_ZLIB PkgConfig::DK_TURBOJPEG nlohmann_json::nlohmann_json
    Threads::Threads)
endif()

# cpp-httplib split into a header of declarations and one implementation file, compiled once
# here rather than in every file that includes the header. The fuzz targets serve no HTTP.
if(DOKVELA_FUZZ)
  return()
endif()
if(NOT EXISTS "${DOKVELA_HTTPLIB_DIR}/httplib.cc")
  message(FATAL_ERROR "DOKVELA_HTTPLIB_DIR must hold httplib.h and httplib.cc (tools/fetch-httplib.sh)")
endif()
add_library(dokvela_httplib STATIC "${DOKVELA_HTTPLIB_DIR}/httplib.cc")
target_include_directories(dokvela_httplib SYSTEM PUBLIC "${DOKVELA_HTTPLIB_DIR}")
if(DOKVELA_WINDOWS)
  # The same Windows headers' settings as the code that includes it.
  target_compile_definitions(dokvela_httplib PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  target_link_libraries(dokvela_httplib PUBLIC ws2_32 crypt32)
else()
  # TLS for the loopback mock servers of the tests (cpp-httplib's SSLServer); defined for every
  # user of httplib so that all see the same classes.
  target_compile_definitions(dokvela_httplib PUBLIC CPPHTTPLIB_OPENSSL_SUPPORT)
  target_link_libraries(dokvela_httplib PUBLIC OpenSSL::SSL OpenSSL::Crypto)
endif()
target_link_libraries(dokvela_httplib PUBLIC Threads::Threads)
# BEFORE: the Windows staging prefix also holds the header-only form of httplib.h.
target_include_directories(dokvela_deps SYSTEM BEFORE INTERFACE "${DOKVELA_HTTPLIB_DIR}")
target_link_libraries(dokvela_deps INTERFACE dokvela_httplib)
