# The libraries the browser build needs that emscripten does not bring: Lua,
# SDL2, FreeType, SDL2_ttf and SDL2_image, compiled from Debian's source
# packages (tools/web/fetch_sources.sh unpacks them into MC_WEB_SOURCES; none
# of their code is kept in the repository). Only the parts the game uses are
# compiled: SDL2's emscripten back ends, the TrueType driver of FreeType, PNG
# reading and writing of SDL2_image.
set(MC_WEB_SOURCES "${CMAKE_BINARY_DIR}/sources" CACHE PATH
    "Folder holding the unpacked Debian source packages of the browser build")

function(mc_web_source var pattern)
  file(GLOB found LIST_DIRECTORIES true "${MC_WEB_SOURCES}/${pattern}")
  list(FILTER found EXCLUDE REGEX "\\.(tar\\..*|dsc|asc)$")
  if(NOT found)
    message(FATAL_ERROR "No ${pattern} in ${MC_WEB_SOURCES}: run tools/web/fetch_sources.sh ${MC_WEB_SOURCES}")
  endif()
  list(GET found 0 dir)
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

mc_web_source(MC_LUA_DIR "lua5.4-*")
mc_web_source(MC_SDL_DIR "libsdl2-2.*")
mc_web_source(MC_TTF_DIR "libsdl2-ttf-*")
mc_web_source(MC_IMG_DIR "libsdl2-image-*")
mc_web_source(MC_FT_DIR "freetype-*")

# Third-party code is compiled as its authors wrote it: no project warnings.
set(MC_WEB_QUIET -w)

# --- Lua 5.4: the library without the stand-alone interpreter and compiler,
# with the options Debian builds it with.
file(GLOB MC_LUA_SRC "${MC_LUA_DIR}/src/*.c")
list(FILTER MC_LUA_SRC EXCLUDE REGEX "/(lua|luac)\\.c$")
add_library(mc_web_lua STATIC ${MC_LUA_SRC})
target_compile_definitions(mc_web_lua PUBLIC LUA_COMPAT_5_3)
target_compile_options(mc_web_lua PRIVATE ${MC_WEB_QUIET})
# Debian's luaconf.h takes the multiarch name of its module folders from a
# header its build writes; the page loads no modules, any name does.
file(WRITE "${CMAKE_BINARY_DIR}/lua/lua5.4-deb-multiarch.h.in" "#define DEB_HOST_MULTIARCH \"wasm32-emscripten\"\n")
configure_file("${CMAKE_BINARY_DIR}/lua/lua5.4-deb-multiarch.h.in" "${CMAKE_BINARY_DIR}/lua/lua5.4-deb-multiarch.h" COPYONLY)
target_include_directories(mc_web_lua PUBLIC "${MC_LUA_DIR}/src" "${CMAKE_BINARY_DIR}/lua")

# --- SDL2 with its own emscripten configuration (SDL_config_emscripten.h):
# the common code plus the emscripten video, audio, timer and file back ends
# and the OpenGL ES 2 and software renderers.
set(MC_SDL_SRC_DIRS
  . atomic audio cpuinfo dynapi events file haptic joystick libm locale misc power render
  render/opengles2 render/software sensor stdlib thread timer video video/yuv2rgb
  audio/emscripten audio/disk audio/dummy filesystem/emscripten haptic/dummy joystick/emscripten
  loadso/dlopen locale/emscripten misc/emscripten power/emscripten sensor/dummy thread/generic
  timer/unix video/emscripten)
set(MC_SDL_SRC "")
foreach(d ${MC_SDL_SRC_DIRS})
  file(GLOB s "${MC_SDL_DIR}/src/${d}/*.c")
  list(APPEND MC_SDL_SRC ${s})
endforeach()
add_library(mc_web_sdl2 STATIC ${MC_SDL_SRC})
target_compile_options(mc_web_sdl2 PRIVATE ${MC_WEB_QUIET})
target_include_directories(mc_web_sdl2 PUBLIC "${MC_SDL_DIR}/include")
# SDL's emscripten code calls these runtime helpers from its inline
# JavaScript (their names start with "$", which make would eat: a file says them).
file(WRITE "${CMAKE_BINARY_DIR}/sdl2/js_funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(mc_web_sdl2 INTERFACE
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl2/js_funcs.json")

# --- FreeType: the TrueType driver with its tables, the hinter and the
# smooth renderer, which is all DejaVuSans needs.
set(MC_FT_MODULES "${CMAKE_BINARY_DIR}/freetype/mc_ftmodule.h")
file(WRITE "${MC_FT_MODULES}.in"
  "FT_USE_MODULE( FT_Module_Class, autofit_module_class )\n"
  "FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\n"
  "FT_USE_MODULE( FT_Module_Class, psnames_module_class )\n"
  "FT_USE_MODULE( FT_Module_Class, sfnt_module_class )\n"
  "FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )\n")
configure_file("${MC_FT_MODULES}.in" "${MC_FT_MODULES}" COPYONLY)
set(MC_FT_SRC)
foreach(f base/ftsystem base/ftdebug base/ftinit base/ftbase base/ftbbox base/ftbitmap base/ftglyph
          base/ftmm base/ftstroke base/ftsynth autofit/autofit truetype/truetype sfnt/sfnt
          smooth/smooth psnames/psnames gzip/ftgzip)
  list(APPEND MC_FT_SRC "${MC_FT_DIR}/src/${f}.c")
endforeach()
add_library(mc_web_freetype STATIC ${MC_FT_SRC})
target_compile_definitions(mc_web_freetype PRIVATE FT2_BUILD_LIBRARY
  "FT_CONFIG_MODULES_H=<mc_ftmodule.h>")
target_compile_options(mc_web_freetype PRIVATE ${MC_WEB_QUIET})
target_include_directories(mc_web_freetype PUBLIC "${MC_FT_DIR}/include"
  PRIVATE "${CMAKE_BINARY_DIR}/freetype")

# --- SDL2_ttf without HarfBuzz (the game's texts are laid out left to right).
add_library(mc_web_sdl2_ttf STATIC "${MC_TTF_DIR}/SDL_ttf.c")
target_compile_definitions(mc_web_sdl2_ttf PRIVATE TTF_USE_HARFBUZZ=0)
target_compile_options(mc_web_sdl2_ttf PRIVATE ${MC_WEB_QUIET})
target_include_directories(mc_web_sdl2_ttf PUBLIC "${MC_TTF_DIR}")
target_link_libraries(mc_web_sdl2_ttf PUBLIC mc_web_sdl2 mc_web_freetype)

# --- SDL2_image: PNG through its bundled stb_image, saving through miniz.
file(GLOB MC_IMG_SRC "${MC_IMG_DIR}/IMG*.c")
list(FILTER MC_IMG_SRC EXCLUDE REGEX "IMG_WIC\\.c$")
add_library(mc_web_sdl2_image STATIC ${MC_IMG_SRC})
target_compile_definitions(mc_web_sdl2_image PRIVATE LOAD_PNG USE_STBIMAGE SDL_IMAGE_SAVE_PNG=1)
target_compile_options(mc_web_sdl2_image PRIVATE ${MC_WEB_QUIET})
target_include_directories(mc_web_sdl2_image PUBLIC "${MC_IMG_DIR}")
target_link_libraries(mc_web_sdl2_image PUBLIC mc_web_sdl2)
