# Checks the layers of the tree by their includes; run by the build (cmake -P) before compiling.
#
#   core/base    the shared base (errors, UTF-8, files, HTTP, processes, tasks, work control,
#                geometry, pictures, path and string helpers, the window seam): includes only
#                core/base and the libraries.
#   features     paint, text, pdf, pdf/services, editor: include the base, one another, and of
#                core/ only the shared records below.
#   shared records of core/: the window's state and messages (window_state, window_state_win,
#                messages, hover_ids), the settings and history, the dialogs and the prompt,
#                the result helpers and wording, the embedded assets.
#   window glue  the rest of core/ (start-up, window procedures, click and hover routing, the
#                window seam's Windows side, the wiring of the hooks, Windows integration): on
#                top; no feature and no record includes it.
# Tests (*_test, *_wintest, *_anytest, *_bench, *_fuzz and the *_test_env / *_test_recorder
# helpers beside them) may also include tests/; a feature's tests also any core/ header, since
# they drive the whole window; a base test stays in the base.
#
# No two modules (a name with its .h, .cpp, _win and _posix files) include each other, directly
# or through others; tests are left out of that.
cmake_minimum_required(VERSION 3.25)  # in script mode too: IN_LIST

set(features "paint|text|pdf|pdf/services|editor")
set(records "window_state|window_state_win|messages|hover_ids|settings|history|dialogs|prompt|prompt_win|results|wording|assets|assets_win")

set(folders core/base core paint text pdf pdf/services editor)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND files ${found})
endforeach()

set(bad "")
set(modules "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  get_filename_component(folder "${rel}" DIRECTORY)
  get_filename_component(name "${rel}" NAME)
  set(test OFF)
  if(name MATCHES "_(test|anytest|wintest|bench|fuzz)\\.cpp$" OR name MATCHES "_test_[a-z]+\\.h$")
    set(test ON)
  endif()
  if(folder STREQUAL "core/base")
    set(allowed "^core/base/")
    if(test)
      set(allowed "^(core/base/|tests/)")
    endif()
  elseif(folder MATCHES "^(${features})$")
    set(allowed "^(core/base/|(${features})/[^/]+$|core/(${records})\\.h$)")
    if(test)
      set(allowed "^(core/|(${features})/[^/]+$|tests/)")
    endif()
  elseif(name MATCHES "^(${records})\\.(h|cpp)$")
    set(allowed "^(core/base/|(${features})/[^/]+$|core/(${records})\\.h$)")
  else()
    set(allowed "")  # the window glue: anything
  endif()

  string(REGEX REPLACE "(_win|_posix)?\\.(h|cpp)$" "" module "${rel}")
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" inc "${line}")
    if(allowed AND NOT inc MATCHES "${allowed}")
      string(APPEND bad "  ${rel} includes \"${inc}\"\n")
    endif()
    if(NOT test AND NOT inc MATCHES "^tests/")
      string(REGEX REPLACE "(_win|_posix)?\\.(h|cpp)$" "" to "${inc}")
      if(NOT to STREQUAL module)
        string(MAKE_C_IDENTIFIER "${module}" id)
        list(APPEND out_${id} "${to}")
        list(APPEND modules "${module}" "${to}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "Includes across the layers that the layers do not allow (cmake/CheckLayers.cmake):\n${bad}")
endif()

# Cycles: take away every module that includes nothing left, until none is left; what stays
# includes, through others, itself.
# The modules that m includes and that are still in `left`.
function(included_left m out)
  string(MAKE_C_IDENTIFIER "${m}" id)
  set(found "")
  foreach(to IN LISTS out_${id})
    if(to IN_LIST left)
      list(APPEND found "${to}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

list(REMOVE_DUPLICATES modules)
set(left ${modules})
set(changed ON)
while(changed)
  set(changed OFF)
  set(next "")
  foreach(m IN LISTS left)
    included_left("${m}" targets)
    if(targets)
      list(APPEND next "${m}")
    else()
      set(changed ON)
    endif()
  endforeach()
  set(left ${next})
endwhile()
# ... and every module that nothing left includes: what stays lies on a cycle.
set(changed ON)
while(changed)
  set(changed OFF)
  set(reached "")
  foreach(m IN LISTS left)
    included_left("${m}" targets)
    list(APPEND reached ${targets})
  endforeach()
  set(next "")
  foreach(m IN LISTS left)
    if(m IN_LIST reached)
      list(APPEND next "${m}")
    else()
      set(changed ON)
    endif()
  endforeach()
  set(left ${next})
endwhile()
if(left)
  set(report "")
  foreach(m IN LISTS left)
    included_left("${m}" targets)
    list(JOIN targets ", " targets)
    string(APPEND report "  ${m} -> ${targets}\n")
  endforeach()
  message(FATAL_ERROR "Modules that include each other (cmake/CheckLayers.cmake):\n${report}")
endif()
file(WRITE "${STAMP}" "ok\n")
