# Writes sw.js with a version made of the page's files, so that each build has a cache of its own.
#   cmake -DDIR=<build dir> -DIN=<sw.js.in> -P sw.cmake
set(parts "")
foreach(f index.html index.js index.wasm index.data timelapse.js timelapse.wasm)
  file(SHA256 ${DIR}/${f} h)
  string(APPEND parts ${h})
endforeach()
string(SHA256 version "${parts}")
string(SUBSTRING ${version} 0 16 VERSION)
configure_file(${IN} ${DIR}/sw.js @ONLY)
