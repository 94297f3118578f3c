# The layers point one way: app -> screens -> rules -> engine core, and the engine's backends sit
# beside the core. This script reads every #include under SOURCE_ROOT and fails with one line per
# include that reaches up a layer, into a backend from game code, or into a third-party header
# that only the engine's backends may use.
#
#   cmake -DSOURCE_ROOT=<src folder> -P tools/check_layers.cmake
#
# The compiler already refuses most upward includes (each layer is built without the include
# directories of the layers above it); this catches the rest: paths written from src/, and
# relative paths with "..".
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_ROOT=<the src folder>")
endif()

get_filename_component(SOURCE_ROOT "${SOURCE_ROOT}" ABSOLUTE)

set(rules_dirs level_play interactions camera_input ui_framework audio_haptics ads)
set(screens_dirs gameplay menus)
list(JOIN rules_dirs "|" rules_alt)
list(JOIN screens_dirs "|" screens_alt)
set(rules_include "^(rules/)?(${rules_alt})/")
set(screens_include "^(screens/)?(${screens_alt})/")
set(backend_include "^platform/(desktop|headless|gl|web)/")
set(engine_private_include "^platform/json_data\\.hpp$")
set(foreign_include "^(SDL2?/|SDL\\.h|GL/|GLES|epoxy/|sqlite3\\.h|nlohmann/)")
set(browser_include "^emscripten")

# The layer of a file under SOURCE_ROOT: core, backend, web (the browser's backend), rules,
# screens or app.
function(layer_of relative out)
  if(relative MATCHES "^platform/web/")
    set(${out} web PARENT_SCOPE)
  elseif(relative MATCHES "^platform/(desktop|headless|gl)/")
    set(${out} backend PARENT_SCOPE)
  elseif(relative MATCHES "^platform/")
    set(${out} core PARENT_SCOPE)
  elseif(relative MATCHES "^rules/")
    set(${out} rules PARENT_SCOPE)
  elseif(relative MATCHES "^screens/")
    set(${out} screens PARENT_SCOPE)
  else()
    set(${out} app PARENT_SCOPE)
  endif()
endfunction()

# Why `target` may not be included from a file of `layer`; empty when it may.
function(refusal layer target out)
  set(why "")
  if(target MATCHES "\\.\\./")
    set(why "relative include with \"..\": name the header from its layer's root")
  elseif(target MATCHES "${browser_include}" AND NOT layer STREQUAL "web" AND NOT layer STREQUAL "app")
    set(why "only the web backend (platform/web/) and the entry points reach the browser")
  elseif(layer STREQUAL "core")
    if(target MATCHES "${backend_include}")
      set(why "the engine core does not know its backends")
    elseif(target MATCHES "${rules_include}|${screens_include}|^app/")
      set(why "the engine does not know the game")
    endif()
  elseif(layer STREQUAL "backend" OR layer STREQUAL "web")
    if(target MATCHES "${rules_include}|${screens_include}|^app/")
      set(why "the engine does not know the game")
    endif()
  elseif(layer STREQUAL "rules" OR layer STREQUAL "screens" OR layer STREQUAL "app")
    if(target MATCHES "${foreign_include}")
      set(why "game code reaches SDL, OpenGL, SQLite and JSON only through the engine")
    elseif(target MATCHES "${engine_private_include}")
      set(why "the engine's JSON reader is private to the engine")
    elseif(NOT layer STREQUAL "app" AND target MATCHES "${backend_include}")
      set(why "the game uses the engine's interfaces, not its backends")
    elseif(layer STREQUAL "rules" AND target MATCHES "${screens_include}")
      set(why "the rules sit below the screens: call a view from ui_framework/screen_views.hpp")
    elseif(NOT layer STREQUAL "app" AND target MATCHES "^app/")
      set(why "only the entry points include the app")
    endif()
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_ROOT}" "${SOURCE_ROOT}/*.cpp" "${SOURCE_ROOT}/*.hpp")
list(SORT sources)
set(problems 0)
foreach(relative IN LISTS sources)
  layer_of("${relative}" layer)
  # One list element a line: ";" and brackets would split or join CMake list elements.
  file(READ "${SOURCE_ROOT}/${relative}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      refusal("${layer}" "${CMAKE_MATCH_1}" why)
      if(why)
        message("${relative}:${number}: includes ${CMAKE_MATCH_1}: ${why}")
        math(EXPR problems "${problems} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "check_layers: ${problems} include(s) break the layers")
endif()
