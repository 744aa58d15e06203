# Tests: *_test.cpp (native), *_wintest.cpp (Windows, under Wine), *_anytest.cpp (both builds),
# one executable per folder and kind. Helpers shared by tests live in tests/ (no suffix).
find_package(GTest REQUIRED)

dokvela_collect(TESTSUPPORT_PORTABLE portable tests)
if(DOKVELA_WINDOWS)
  dokvela_collect(TESTSUPPORT_PLATFORM win tests)
else()
  dokvela_collect(TESTSUPPORT_PLATFORM posix tests)
endif()
list(FILTER TESTSUPPORT_PORTABLE EXCLUDE REGEX "(fuzz_driver|_standin)[^/]*\\.cpp$")
add_library(dokvela_testsupport STATIC ${TESTSUPPORT_PORTABLE} ${TESTSUPPORT_PLATFORM} tests/test_env.cpp)
target_link_libraries(dokvela_testsupport PUBLIC dokvela_platform GTest::gtest GTest::gmock)
# The folders reach the tests through sourcePath() and binaryPath() only: a path on the command
# line of every test file would make another clone's compilations miss the compiler cache.
set_source_files_properties(tests/test_env.cpp PROPERTIES COMPILE_DEFINITIONS
  "DOKVELA_SOURCE_DIR=\"${CMAKE_SOURCE_DIR}\";DOKVELA_BINARY_DIR=\"${CMAKE_BINARY_DIR}\"")
# No precompiled header: with the unity build it saved no time under GCC and a fifth of the
# sanitizer build's, while its absolute paths made every test file of another clone miss ccache
# (a machine that has built before then compiled all the tests again).
# Test code is most of a build's compile time, and most of that is optimising and describing
# it: the tests and their mocks are compiled at -O1 without debug information, under the
# sanitizers (whose instrumentation is what costs there) at -O0 with line tables; the code under
# test keeps the preset's flags. PUBLIC: the test programs' own files are test code too.
if(DOKVELA_SANITIZE OR DOKVELA_TSAN)
  target_compile_options(dokvela_testsupport PUBLIC -O0 -g1)
else()
  target_compile_options(dokvela_testsupport PUBLIC -O1 -g0)
endif()

function(dokvela_test_exe name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE dokvela_testsupport GTest::gtest_main)
  if(DOKVELA_WINDOWS)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# The ThreadSanitizer build has only the test programs whose code runs threads: the work
# controller, UI tasks and HTTP (core/base), the job frame and the update (core), the text layer
# and page analysis (editor), the thumbnails and PDF jobs (pdf), the clients against their mocks
# (text, pdf/services, tests). The painters' tests (paint) run on one thread.
set(DOKVELA_TSAN_FOLDERS core/base core text pdf pdf/services editor tests)

# A layer folder inside a top folder (core/shared, paint/kit, text/engine) joins that folder's
# test program; the base and pdf/services keep their own.
foreach(folder IN LISTS DOKVELA_FOLDERS ITEMS tests)
  if(folder MATCHES "^(core/shared|paint/kit|text/engine)$")
    continue()
  endif()
  if(DOKVELA_TSAN AND NOT folder IN_LIST DOKVELA_TSAN_FOLDERS)
    continue()
  endif()
  string(REPLACE "/" "_" tag "${folder}")
  set(members ${folder})
  foreach(sub IN ITEMS core/shared paint/kit text/engine)
    if(sub MATCHES "^${folder}/")
      list(APPEND members ${sub})
    endif()
  endforeach()
  set(all "")
  foreach(m IN LISTS members)
    dokvela_collect_suffix(any "${m}" anytest)
    if(DOKVELA_WINDOWS)
      dokvela_collect_suffix(own "${m}" wintest)
    else()
      dokvela_collect_suffix(own "${m}" test)
      list(FILTER own EXCLUDE REGEX "_release_test\\.cpp$")  # built with the release settings below
    endif()
    list(APPEND all ${own} ${any})
  endforeach()
  if(NOT all)
    continue()
  endif()
  if(DOKVELA_WINDOWS)
    dokvela_test_exe(wintest_${tag} ${all})
    # The painters' screenshots show the controls the program shows: Common Controls 6, which its
    # manifest asks for, draw other frames than the system's own.
    if(tag STREQUAL "paint")
      target_sources(wintest_paint PRIVATE ${CMAKE_SOURCE_DIR}/core/dokvela.rc)
    endif()
    # One ctest entry per executable: each Wine start costs a second.
    add_test(NAME windows.${tag} COMMAND wintest_${tag} --gtest_color=no)
    # Each program runs in a copy of the build's Wine prefix and on an X display of its own
    # (tools/wine-run.sh): they install stand-ins into the system folder, move the pointer and
    # capture the screen, and still run side by side.
    set_tests_properties(windows.${tag} PROPERTIES TIMEOUT 900 LABELS windows ENVIRONMENT DOKVELA_WINE_SUITE=${tag})
  else()
    dokvela_test_exe(test_${tag} ${all})
    include(GoogleTest)
    gtest_discover_tests(test_${tag} DISCOVERY_TIMEOUT 120 TEST_PREFIX "${tag}." PROPERTIES TIMEOUT 300)
  endif()
endforeach()

if(DOKVELA_WINDOWS)
  # The stand-in for powershell.exe (tests only, never shipped); the tests of pdf/ install it
  # in the test Wine prefix's system folder.
  # It shares only the base's path helpers with the program.
  add_executable(powershell_standin tests/standins/powershell_standin.cpp core/base/path.cpp core/base/strings.cpp
                                    core/base/utf.cpp)
  target_include_directories(powershell_standin PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(powershell_standin PRIVATE dokvela::deps)
  target_link_options(powershell_standin PRIVATE -static -static-libgcc -static-libstdc++)
  foreach(t wintest_pdf wintest_paint)
    if(TARGET ${t})
      add_dependencies(${t} powershell_standin)
    endif()
  endforeach()
  # The text tests shape the UI font's text through Uniscribe, as the edit controls do.
  if(TARGET wintest_text)
    target_link_libraries(wintest_text PRIVATE usp10)
  endif()

  # Every program that ships must start on a bare Windows: it may import only Windows' own DLLs.
  # Stand-ins and test programs do not ship; a helper program that does belongs in this list.
  set(DOKVELA_SHIPPED_PROGRAMS Dokvela)
  set(shipped "")
  foreach(t IN LISTS DOKVELA_SHIPPED_PROGRAMS)
    list(APPEND shipped "$<TARGET_FILE:${t}>")
  endforeach()
  add_test(NAME windows.imports
    COMMAND bash "${CMAKE_SOURCE_DIR}/tools/check-imports.sh" --objdump "${CMAKE_OBJDUMP}" ${shipped})
  set_tests_properties(windows.imports PROPERTIES LABELS windows)
endif()

# The stand-in browser of the text layer (tests only, never shipped): natively the fake browser
# of editor/'s tests; on Windows the chrome.exe that editor/'s Windows tests install.
add_executable(browser_standin tests/standins/browser_standin.cpp)
target_link_libraries(browser_standin PRIVATE dokvela::deps)
if(DOKVELA_WINDOWS)
  target_link_options(browser_standin PRIVATE -static -static-libgcc -static-libstdc++)
  if(TARGET wintest_editor)
    add_dependencies(wintest_editor browser_standin powershell_standin)
  endif()
elseif(TARGET test_editor)
  add_dependencies(test_editor browser_standin)
endif()

# Another running copy's settings code and text draft (tests only, never shipped): core/'s and
# text/'s tests start them over one configuration folder.
add_executable(settings_copy_standin tests/standins/settings_copy_standin.cpp)
target_link_libraries(settings_copy_standin PRIVATE dokvela_platform)
if(DOKVELA_WINDOWS)
  target_link_options(settings_copy_standin PRIVATE -static -static-libgcc -static-libstdc++)
endif()
foreach(t wintest_core test_core wintest_text test_text)
  if(TARGET ${t})
    add_dependencies(${t} settings_copy_standin)
  endif()
endforeach()

if(DOKVELA_WINDOWS)
  # A newer build for the self-update tests of core/: it only leaves a marker when started.
  add_executable(update_marker_standin WIN32 tests/standins/update_marker_standin.cpp)
  target_link_libraries(update_marker_standin PRIVATE shell32)
  target_link_options(update_marker_standin PRIVATE -municode -static -static-libgcc -static-libstdc++)
  if(TARGET wintest_core)
    add_dependencies(wintest_core update_marker_standin Dokvela)
  endif()

  # Another process that holds a name the copies share (the registry switches', the hotkeys'):
  # the tests of core/ and text/ start it.
  add_executable(name_holder_standin WIN32 tests/standins/name_holder_standin.cpp)
  target_link_libraries(name_holder_standin PRIVATE shell32)
  target_link_options(name_holder_standin PRIVATE -municode -static -static-libgcc -static-libstdc++)
  foreach(t wintest_core wintest_text)
    if(TARGET ${t})
      add_dependencies(${t} name_holder_standin)
    endif()
  endforeach()
endif()

if(NOT DOKVELA_WINDOWS)
  # The maker's release signing tool (tools/sign-release.sh builds it on its own too); the tests
  # of core/ check that the program accepts what it writes.
  add_executable(dokvela_sign tools/sign/dokvela_sign.cpp)
  target_link_libraries(dokvela_sign PRIVATE dokvela::deps)
  if(TARGET test_core)
    add_dependencies(test_core dokvela_sign)
    # On the one file that needs it: a path on every test file's command line would make another
    # clone's compilations miss the compiler cache.
    set_source_files_properties(core/update_sign_test.cpp PROPERTIES COMPILE_DEFINITIONS
      "DOKVELA_SIGN_TOOL=\"$<TARGET_FILE:dokvela_sign>\"")
  endif()
endif()

# Not in the ThreadSanitizer build: none of these runs threads.
if(NOT DOKVELA_WINDOWS AND NOT DOKVELA_TSAN)
  # Conversions of a folder of real Office files, counted (tools/office-corpus.sh); never run by ctest.
  add_executable(office_corpus tools/corpus/office_corpus.cpp)
  target_link_libraries(office_corpus PRIVATE dokvela_platform)

  # The endpoint settings as the release build compiles them (DOKVELA_RELEASE), with their test.
  add_executable(test_endpoints_release core/base/endpoints_release_test.cpp core/base/endpoints.cpp
                 core/base/endpoints_table.cpp core/base/fs.cpp core/base/fs_posix.cpp core/base/error.cpp
                 core/base/strings.cpp core/base/utf.cpp tests/test_env.cpp)
  target_include_directories(test_endpoints_release PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(test_endpoints_release PRIVATE DOKVELA_RELEASE_BUILD)
  target_link_libraries(test_endpoints_release PRIVATE dokvela::deps GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(test_endpoints_release DISCOVERY_TIMEOUT 120 TEST_PREFIX "release." PROPERTIES TIMEOUT 300)

  # The block mapping of the text layer's host page, with node's own test runner.
  find_program(DOKVELA_NODE NAMES node nodejs)
  if(DOKVELA_NODE)
    add_test(NAME js.textlayer_blocks COMMAND ${DOKVELA_NODE} --test ${CMAKE_SOURCE_DIR}/editor/textlayer_blocks.test.js)
  endif()

  # Fuzz targets: the standalone driver replays a corpus and bounded random mutations. Under the
  # sanitizers, a target with a minimised corpus (tests/corpus/<target>_min: libFuzzer's -merge=1
  # of its fuzzing runs and of the driver's mutations) replays that alone: the same coverage in a
  # few hundred inputs rather than twenty thousand.
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/*/*_fuzz.cpp")
  list(FILTER fuzzers EXCLUDE REGEX "/(build|node_modules)/")
  # The driver is compiled once for all fuzz targets.
  add_library(dokvela_fuzz_driver OBJECT tests/fuzz_driver.cpp)
  foreach(f IN LISTS fuzzers)
    get_filename_component(n "${f}" NAME_WE)
    add_executable(${n} ${f} $<TARGET_OBJECTS:dokvela_fuzz_driver>)
    target_link_libraries(${n} PRIVATE dokvela_platform)
    target_compile_definitions(${n} PRIVATE DOKVELA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set(replay --runs=20000 "${CMAKE_SOURCE_DIR}/tests/corpus/${n}")
    if(DOKVELA_SANITIZE AND IS_DIRECTORY "${CMAKE_SOURCE_DIR}/tests/corpus/${n}_min")
      set(replay "${CMAKE_SOURCE_DIR}/tests/corpus/${n}_min")
    endif()
    add_test(NAME fuzz.${n} COMMAND ${n} ${replay})
    # The replays are among the longest tests: started first, not left for the end of the run.
    set_tests_properties(fuzz.${n} PROPERTIES TIMEOUT 600 COST 100)
  endforeach()

  # Benchmarks: one program, run by tools/bench.sh, never by ctest.
  file(GLOB_RECURSE benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/*/*_bench.cpp")
  list(FILTER benches EXCLUDE REGEX "/(build|node_modules)/")
  find_package(benchmark QUIET)
  if(benches AND benchmark_FOUND AND NOT DOKVELA_SANITIZE)
    # The source tree's fixtures through sourcePath(): __FILE__ is written from the source root.
    add_executable(dokvela_bench ${benches} tests/test_env.cpp)
    # Benchmarks repeat their small generators file by file.
    set_target_properties(dokvela_bench PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(dokvela_bench PRIVATE dokvela_platform benchmark::benchmark_main)
  endif()
endif()
