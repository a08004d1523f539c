# The page: the program compiled to WebAssembly with the page host, its data files and the
# page around it, in the build directory (scripts/web.sh builds it into build-web/).
# Deflate comes from Debian's stb (libstb-dev, header-only), outside Emscripten's own headers.
find_path(STB_INCLUDE_DIR stb_image_write.h PATHS /usr/include /usr/local/include PATH_SUFFIXES stb
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
list(APPEND CORE_SOURCES src/host/pictures/stb_deflate.cpp)
set_source_files_properties(src/host/pictures/stb_deflate.cpp PROPERTIES COMPILE_OPTIONS "-isystem;${STB_INCLUDE_DIR}")
list(APPEND CORE_SOURCES src/host/web/web_host.cpp src/host/web/web_png.cpp
  src/host/web/page_bridge.cpp)
add_executable(malerik ${CORE_SOURCES} src/web_main.cpp)
target_include_directories(malerik PRIVATE src)
target_compile_definitions(malerik PRIVATE MALERIK_NO_ZLIB=1)
add_dependencies(malerik malerik_data)
target_compile_options(malerik PRIVATE -Os -fexceptions)
set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/host/web)
target_link_options(malerik PRIVATE
  -Os -fexceptions
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=web -sFORCE_FILESYSTEM
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "SHELL:--preload-file ${DATA_OUT}@/data/grafik"
  "SHELL:--pre-js ${WEB_DIR}/storage.js"
  "SHELL:--pre-js ${WEB_DIR}/share.js"
  "SHELL:--pre-js ${WEB_DIR}/files.js"
  "SHELL:--pre-js ${WEB_DIR}/page.js")
set_target_properties(malerik PROPERTIES SUFFIX ".js" OUTPUT_NAME index
  LINK_DEPENDS "${WEB_DIR}/storage.js;${WEB_DIR}/share.js;${WEB_DIR}/files.js;${WEB_DIR}/page.js;${WEB_DIR}/sw.js.in")

# The page's time-lapse: the same replay in a worker, so that the page goes on meanwhile. Its
# few data files are inside it; it is fetched only when it is asked for.
set(REPLAY_SOURCES ${CORE_SOURCES})
list(FILTER REPLAY_SOURCES EXCLUDE REGEX "src/host/web/(web_host|page_bridge)\\.cpp$")
add_executable(malerik_timelapse ${REPLAY_SOURCES} src/host/web/timelapse_worker.cpp)
target_include_directories(malerik_timelapse PRIVATE src)
target_compile_definitions(malerik_timelapse PRIVATE MALERIK_NO_ZLIB=1)
add_dependencies(malerik_timelapse malerik_data)
target_compile_options(malerik_timelapse PRIVATE -Os -fexceptions)
target_link_options(malerik_timelapse PRIVATE
  -Os -fexceptions
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=33554432
  -sENVIRONMENT=worker -sFORCE_FILESYSTEM
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
  "SHELL:--embed-file ${DATA_OUT}@/data/grafik"
  "SHELL:--pre-js ${WEB_DIR}/timelapse_worker.js")
set_target_properties(malerik_timelapse PROPERTIES SUFFIX ".js" OUTPUT_NAME timelapse
  LINK_DEPENDS "${WEB_DIR}/timelapse_worker.js")
add_dependencies(malerik malerik_timelapse)

# The page itself, its icons (made by the icon converter, built for this machine as the font
# converter is), the manifest and the service worker, whose cache is named after the build.
set(ICONGEN ${CMAKE_BINARY_DIR}/native/icongen)
add_custom_command(OUTPUT ${ICONGEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/native
  COMMAND c++ -std=c++20 -O2 -I${CMAKE_SOURCE_DIR}/src -o ${ICONGEN} ${CMAKE_SOURCE_DIR}/tools/icongen/icongen.cpp -lpng
  DEPENDS tools/icongen/icongen.cpp src/host/display/icon.h
  COMMENT "Building the icon converter for this machine" VERBATIM)
set(PAGE_FILES)
foreach(size 32 192 512)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
    COMMAND ${ICONGEN} ${size} ${CMAKE_BINARY_DIR}/icon-${size}.png
    DEPENDS ${ICONGEN} VERBATIM)
  list(APPEND PAGE_FILES ${CMAKE_BINARY_DIR}/icon-${size}.png)
endforeach()
foreach(f index.html manifest.webmanifest)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/${f} ${CMAKE_BINARY_DIR}/${f}
    DEPENDS ${WEB_DIR}/${f} VERBATIM)
  list(APPEND PAGE_FILES ${CMAKE_BINARY_DIR}/${f})
endforeach()
# The licences and the fonts' acknowledgements go with the page's files, which hold the fonts.
foreach(pair "LICENSE;LICENSE.txt" "COPYING;COPYING.txt" "docs/copyright;copyright.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${from} ${CMAKE_BINARY_DIR}/${to}
    DEPENDS ${from} VERBATIM)
  list(APPEND PAGE_FILES ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon.svg
  COMMAND ${ICONGEN} svg ${CMAKE_BINARY_DIR}/icon.svg
  DEPENDS ${ICONGEN} VERBATIM)
list(APPEND PAGE_FILES ${CMAKE_BINARY_DIR}/icon.svg)
add_custom_target(malerik_page ALL DEPENDS ${PAGE_FILES})
add_custom_command(TARGET malerik POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -DIN=${WEB_DIR}/sw.js.in -P ${WEB_DIR}/sw.cmake
  VERBATIM)
add_dependencies(malerik malerik_page)
