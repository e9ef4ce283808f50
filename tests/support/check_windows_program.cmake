# Reads a Windows program's headers with objdump -p and checks its format, its subsystem and
# the DLLs it imports, which must be exactly the ones listed (in any order and case).
#   cmake -DOBJDUMP=... -DPROGRAM=... -DFORMAT=pei-x86-64 -DSUBSYSTEM="Windows GUI"
#         -DIMPORTS="KERNEL32;USER32" -P check_windows_program.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed (${result})")
endif()

string(REGEX MATCH "file format ([^\n]+)" _ "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL FORMAT)
  message(FATAL_ERROR "${PROGRAM} is ${CMAKE_MATCH_1}, not ${FORMAT}")
endif()

string(REGEX MATCH "Subsystem[\t ]+[0-9a-fA-F]+[\t ]+\\(([^)]+)\\)" _ "${dump}")
if(NOT CMAKE_MATCH_1 STREQUAL SUBSYSTEM)
  message(FATAL_ERROR "${PROGRAM} is for the ${CMAKE_MATCH_1} subsystem, not ${SUBSYSTEM}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: ([^.]+)\\.[dD][lL][lL].*" "\\1" name "${line}")
  string(TOUPPER "${name}" name)
  list(APPEND imported ${name})
endforeach()
list(SORT imported)
set(expected "")
foreach(name IN LISTS IMPORTS)
  string(TOUPPER "${name}" name)
  list(APPEND expected ${name})
endforeach()
list(SORT expected)
if(NOT imported STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} imports ${imported}; expected exactly ${expected}")
endif()
message(STATUS "${PROGRAM}: ${FORMAT}, ${SUBSYSTEM}, imports ${imported}")
