# The page: the program compiled to WebAssembly with the page host, its data files and the
# page around it, in the build directory (scripts/web.sh builds it into build-web/).
list(APPEND CORE_SOURCES src/host/web/web_host.cpp src/host/web/web_keys.cpp src/host/web/web_png.cpp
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
  -sENVIRONMENT=web -sFORCE_FILESYSTEM -lidbfs.js -sMINIFY_HTML=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  --preload-file ${DATA_OUT}@/data/grafik
  --shell-file ${WEB_DIR}/index.html
  --pre-js ${WEB_DIR}/page.js)
set_target_properties(malerik PROPERTIES SUFFIX ".html" OUTPUT_NAME index
  LINK_DEPENDS "${WEB_DIR}/index.html;${WEB_DIR}/page.js")
