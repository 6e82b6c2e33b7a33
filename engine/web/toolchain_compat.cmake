# What the game's C++20 needs from Debian's emscripten (3.1.6, clang 14 with
# libc++ 13), set for every target of the browser build.

# libc++ 13 has the coroutine library only as <experimental/coroutine>;
# compat/coroutine gives its names in std, as clang 14 expects them.
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/compat")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# nlohmann/json is header-only: the build sees Debian's copy of it through a
# folder of its own, so that no other host header can reach the wasm build.
set(MC_WEB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
if(NOT EXISTS "${MC_WEB_HOST_HEADERS}/nlohmann/json.hpp")
  if(NOT EXISTS /usr/include/nlohmann/json.hpp)
    message(FATAL_ERROR "nlohmann/json is missing: run tools/setup.sh")
  endif()
  file(MAKE_DIRECTORY "${MC_WEB_HOST_HEADERS}")
  file(CREATE_LINK /usr/include/nlohmann "${MC_WEB_HOST_HEADERS}/nlohmann" SYMBOLIC)
endif()
include_directories(SYSTEM "${MC_WEB_HOST_HEADERS}")

# The engine catches what content loading and scripts throw: C++ exceptions
# must be caught in the page as in the desktop game.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# One optimisation level for the whole page, whatever the build type.
set(CMAKE_C_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)

# clang 14 cannot yet capture a structured binding in a lambda (valid C++20,
# supported from clang 16). The few game sources that do so are compiled
# from a copy in the build folder whose capture names the binding through an
# init-capture (`[code = code]`), which means the same. A source that no
# longer holds the capture is compiled as it is. Call after the game's
# folders are added.
set(MC_WEB_CAPTURE_FIXES
  "game/customers/shop.cpp|[this, i, code]|[this, i, code = code]")

function(mc_web_targets_in dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    mc_web_targets_in("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(mc_web_apply_capture_fixes)
  mc_web_targets_in("${CMAKE_SOURCE_DIR}/game" targets)
  foreach(fix ${MC_WEB_CAPTURE_FIXES})
    string(REPLACE "|" ";" parts "${fix}")
    list(GET parts 0 rel)
    list(GET parts 1 from)
    list(GET parts 2 to)
    set(src "${CMAKE_SOURCE_DIR}/${rel}")
    if(NOT EXISTS "${src}")
      continue()
    endif()
    file(READ "${src}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
      continue()
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    set(copy "${CMAKE_BINARY_DIR}/clang14/${rel}")
    file(CONFIGURE OUTPUT "${copy}" CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    foreach(t ${targets})
      get_target_property(sources ${t} SOURCES)
      if(NOT sources)
        continue()
      endif()
      list(FIND sources "${src}" index)
      if(NOT index EQUAL -1)
        list(REMOVE_AT sources ${index})
        list(APPEND sources "${copy}")
        set_target_properties(${t} PROPERTIES SOURCES "${sources}")
      endif()
    endforeach()
  endforeach()
endfunction()
