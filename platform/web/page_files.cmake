# The page's files that follow from the program (cmake -P, after the link, and the offline
# test for a folder it changes): the WebAssembly as a script for a page opened from a file,
# which cannot fetch it, and the service worker with the list of the files it keeps and their
# version, a digest of them all, so that any changed file gives a worker of a new version.
#   cmake -DPAGE=FOLDER -DWORKER=service-worker.js [-DBASE64=base64] -P page_files.cmake
# (the folder holds the page as the build made it; without BASE64 the script is left as it is)
cmake_minimum_required(VERSION 3.21)
if(NOT PAGE OR NOT WORKER)
  message(FATAL_ERROR "page_files.cmake: -DPAGE=FOLDER -DWORKER=FILE are needed")
endif()

if(BASE64)
  execute_process(COMMAND ${BASE64} -w 0 ${PAGE}/rainfield.wasm OUTPUT_VARIABLE encoded
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "page_files.cmake: ${BASE64} -w 0 ${PAGE}/rainfield.wasm: ${failed}")
  endif()
  file(WRITE ${PAGE}/rainfield-wasm.js.new
       "// rainfield.wasm in base64, for a page opened from a file (index.html).\n"
       "var rainfieldWasm = '${encoded}';\n")
  file(COPY_FILE ${PAGE}/rainfield-wasm.js.new ${PAGE}/rainfield-wasm.js ONLY_IF_DIFFERENT)
  file(REMOVE ${PAGE}/rainfield-wasm.js.new)
endif()

# The files the worker keeps, and the digest of them all: the SHA-256 of a line for each, its
# name, a space and the hex SHA-256 of its bytes (as the worker checks what it fetched).
set(kept index.html rainfield.js rainfield.wasm manifest.webmanifest rainfield-48.png
         rainfield-256.png)
set(lines "")
set(list "")
foreach(name IN LISTS kept)
  if(NOT EXISTS ${PAGE}/${name})
    message(FATAL_ERROR "page_files.cmake: no ${PAGE}/${name}")
  endif()
  file(SHA256 ${PAGE}/${name} sum)
  string(APPEND lines "${name} ${sum}\n")
  string(APPEND list "'${name}', ")
endforeach()
string(SHA256 version "${lines}")
string(REGEX REPLACE ", $" "" list "${list}")

file(READ ${WORKER} worker)
foreach(part "const version = 'unbuilt';" "const files = [];")
  string(FIND "${worker}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "page_files.cmake: no \"${part}\" in ${WORKER}")
  endif()
endforeach()
string(REPLACE "const version = 'unbuilt';" "const version = '${version}';" worker "${worker}")
string(REPLACE "const files = [];" "const files = [${list}];" worker "${worker}")
file(WRITE ${PAGE}/service-worker.js.new "${worker}")
file(COPY_FILE ${PAGE}/service-worker.js.new ${PAGE}/service-worker.js ONLY_IF_DIFFERENT)
file(REMOVE ${PAGE}/service-worker.js.new)
