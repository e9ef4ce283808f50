# What the sources say of themselves, held against the code:
#   - each layer's main header names every routine of shell/win32.h (WinMain apart, which the
#     shell gives) by its whole name, in the list of what the layer honours and ignores above its code;
#   - the docs run one test as ctest -R '^NAME$', since -R takes a pattern (-R pictures runs
#     pictures_make_run too);
#   - keys are held as long in scripts/headless-run.sh as in the tests (keyHoldSeconds), and
#     the docs say that time.
#   cmake -DSOURCE_DIR=... -P check_docs.cmake
set(failures "")

file(READ ${SOURCE_DIR}/shell/win32.h door)
string(FIND "${door}" "extern \"C\" {" routinesStart)
string(SUBSTRING "${door}" ${routinesStart} -1 door)
string(REGEX MATCHALL "\n[A-Za-z][A-Za-z_ *]* \\**([A-Za-z_][A-Za-z0-9_]*)\\(" declarations
       "${door}")
set(routines "")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*[ *]([A-Za-z_][A-Za-z0-9_]*)\\($" "\\1" name "${declaration}")
  if(NOT name STREQUAL "WinMain")
    list(APPEND routines ${name})
  endif()
endforeach()
list(LENGTH routines count)
if(count LESS 20)
  list(APPEND failures "shell/win32.h: only ${count} routines found (${routines})")
endif()
foreach(header platform/linux/sdl_platform.h platform/web/web_platform.h)
  file(READ ${SOURCE_DIR}/${header} text)
  string(FIND "${text}" "#pragma once" code)
  string(SUBSTRING "${text}" 0 ${code} list)
  foreach(name IN LISTS routines)
    if(NOT list MATCHES "[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
      list(APPEND failures "${header} does not say what it does of ${name}")
    endif()
  endforeach()
endforeach()

file(GLOB docs ${SOURCE_DIR}/*.md ${SOURCE_DIR}/docs/*.md)
foreach(doc IN LISTS docs)
  file(READ ${doc} text)
  string(REGEX MATCHALL "ctest[^`\n]*-R[ \n]+[^ `\n]+" commands "${text}")
  foreach(command IN LISTS commands)
    string(REGEX REPLACE ".*-R[ \n]+" "" pattern "${command}")
    if(NOT pattern MATCHES "^'\\^.*\\$'$")
      list(APPEND failures "${doc}: -R ${pattern} may run more than one test, where '^NAME$' runs one")
    endif()
  endforeach()
endforeach()

file(READ ${SOURCE_DIR}/tests/support/desktop.h desktop)
string(REGEX MATCH "keyHoldSeconds = ([0-9.]+);" _ "${desktop}")
set(hold ${CMAKE_MATCH_1})
file(READ ${SOURCE_DIR}/scripts/headless-run.sh script)
string(REGEX MATCH "\nhold=([0-9.]+)" _ "${script}")
if(NOT hold OR NOT CMAKE_MATCH_1 STREQUAL hold)
  list(APPEND failures "scripts/headless-run.sh holds keys ${CMAKE_MATCH_1} s, the tests ${hold} s")
endif()
foreach(doc CONTRIBUTING.md docs/testing.md)
  file(READ ${SOURCE_DIR}/${doc} text)
  string(FIND "${text}" "held ${hold} s" at)
  if(at EQUAL -1)
    list(APPEND failures "${doc} does not say that keys are held ${hold} s")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "the sources disagree with themselves:\n  ${text}")
endif()
