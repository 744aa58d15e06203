# The coverage-guided build of the fuzz targets (preset "fuzz": clang with libFuzzer, ASan and
# UBSan): every *_fuzz.cpp becomes a libFuzzer program fuzz_<name> that tools/fuzz.sh runs on a
# copy of its corpus. The portable code is instrumented for coverage; the tests are not built.
set(DOKVELA_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${DOKVELA_FUZZ_FLAGS} -Wno-unknown-warning-option -Wno-ignored-attributes)
add_link_options(${DOKVELA_FUZZ_FLAGS})

function(dokvela_fuzz_targets)
  file(GLOB_RECURSE fuzzers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/*/*_fuzz.cpp")
  list(FILTER fuzzers EXCLUDE REGEX "/(build|node_modules)/")
  dokvela_filter(fuzzers)
  set(all "")
  foreach(f IN LISTS fuzzers)
    get_filename_component(n "${f}" NAME_WE)
    add_executable(fuzz_${n} ${f})
    target_link_libraries(fuzz_${n} PRIVATE dokvela_platform)
    target_link_options(fuzz_${n} PRIVATE -fsanitize=fuzzer)
    target_compile_definitions(fuzz_${n} PRIVATE DOKVELA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    list(APPEND all fuzz_${n})
  endforeach()
  add_custom_target(fuzzers DEPENDS ${all})
endfunction()
