# Compiler cache (Debian's ccache, in the user's cache folder, ~/.cache/ccache): a second build,
# in this folder or in another clone on the same machine, takes its objects from the cache.
#   base_dir / no hash_dir: paths inside the checkout are hashed relative to the build folder, so
#     another clone's compilations match;
#   sloppiness: a fresh clone's files are all new, and their times must not keep ccache from
#     looking them up by their contents.
# DOKVELA_CCACHE=OFF builds without it.
option(DOKVELA_CCACHE "Compile through ccache when it is installed" ON)
if(DOKVELA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(DOKVELA_CCACHE_PROGRAM ccache)
  if(DOKVELA_CCACHE_PROGRAM)
    set(launcher env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=include_file_mtime,include_file_ctime
      "${DOKVELA_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
