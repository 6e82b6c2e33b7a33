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
