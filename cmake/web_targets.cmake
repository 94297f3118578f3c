# The web builds' link: the headless runner for node (web-headless preset) or the game in a page
# (web preset: build/web/index.html beside fixbench.js, fixbench.wasm and fixbench.data).
if(NOT FIXBENCH_WEB_PAGE)
  # The host's files as they are, so the runner reads content, scripts and writes traces as the
  # native binary does, and its exit status is the process's.
  target_link_options(fixbench PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  return()
endif()

# The page's backend: canvas and input, Web Audio, vibration, links and progress, with the
# desktop's renderer (src/platform/gl/) and its test ads.
fixbench_sources(web_src src/platform/web src/platform/gl)
add_library(fixbench_web STATIC ${web_src} ${CMAKE_SOURCE_DIR}/src/platform/desktop/test_ads.cpp)
target_link_libraries(fixbench_web PUBLIC fixbench_core)
target_include_directories(fixbench_web PRIVATE ${stb_include})
target_link_libraries(fixbench PRIVATE fixbench_web)
# A content file changed is a new fixbench.data.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
# The content and the font are preloaded at the paths the game already reads them from. SHELL:
# keeps the two --preload-file flags, which CMake would merge as duplicates.
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
target_link_options(fixbench PRIVATE -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sINITIAL_MEMORY=64MB -lidbfs.js -sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_fixbench_press_back,_fixbench_find]
  -sEXPORTED_RUNTIME_METHODS=[allocateUTF8]
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/app/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@${CMAKE_SOURCE_DIR}/content"
  "SHELL:--preload-file ${web_font}@${web_font}")
set_property(TARGET fixbench APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/pre.js ${web_content})
configure_file(${CMAKE_SOURCE_DIR}/src/app/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
