# Checks the layer rule of game/ over the #include lines of its sources.
#
#   cmake -DSOURCE_DIR=<repo> -DLAYERS="screens;events;...;common" [-DSTAMP=<file>] -P check_layers.cmake
#
# LAYERS lists the folders of game/ from the top down. A file of one folder may
# include the headers of its own folder and of the folders after it in the
# list, never one before it: an include that runs back up (and so any circle)
# fails. Game code includes the engine's layers it stands on only, never the
# platform's real implementations, the save server or the executables.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "check_layers: give SOURCE_DIR and LAYERS")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(rank 0)
foreach(layer IN LISTS LAYERS)
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()

set(forbidden "engine/desktop/" "engine/web/" "server/" "app/" "tests/" "bench/" "fuzz/")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/game/*.h" "${SOURCE_DIR}/game/*.cpp")
list(SORT sources)
set(faults "")
set(count 0)
foreach(src IN LISTS sources)
  string(REGEX MATCH "^game/([^/]+)/" _ "${src}")
  set(from "${CMAKE_MATCH_1}")
  if(from STREQUAL "" OR NOT DEFINED rank_${from})
    string(APPEND faults "  ${src}: game/${from} is in no layer of the list\n")
    math(EXPR count "${count} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${src}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([^\"]+)\"" _ "${line}")
    set(target "${CMAKE_MATCH_1}")
    foreach(f IN LISTS forbidden)
      string(FIND "${target}" "${f}" at)
      if(at EQUAL 0)
        string(APPEND faults "  ${src} includes ${target}: game code stands on the engine's headless layers only\n")
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(NOT target MATCHES "^game/([^/]+)/")
      continue()
    endif()
    set(to "${CMAKE_MATCH_1}")
    if(NOT DEFINED rank_${to})
      string(APPEND faults "  ${src} includes ${target}: game/${to} is in no layer of the list\n")
      math(EXPR count "${count} + 1")
    elseif(rank_${to} LESS rank_${from})
      string(APPEND faults "  ${src} includes ${target}: game/${from} lies below game/${to}\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()

if(count GREATER 0)
  string(REPLACE ";" " > " order "${LAYERS}")
  message(FATAL_ERROR "The layers of game/ (${order}) are broken by ${count} include(s):\n${faults}"
                      "A subsystem reaches one above it through game/common/links.h (DESIGN.md).")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "ok\n")
endif()
