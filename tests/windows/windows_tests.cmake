# The Windows build's own checks: the program's headers and imports, and the model's tests
# under Wine (where rand() has a RAND_MAX of 32,767 and another generator).
option(RAINFIELD_RUN_UNDER_WINE "Run the Windows tests under Wine" ON)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(program_format pei-x86-64)
else()
  set(program_format pei-i386)
endif()
# What every Windows has: nothing else may be needed to start the program.
add_test(NAME program_imports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:rainfield>
    -DFORMAT=${program_format} "-DSUBSYSTEM=Windows GUI"
    "-DIMPORTS=KERNEL32;USER32;GDI32;OPENGL32;GLU32;WINMM;msvcrt"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/support/check_windows_program.cmake)
set_tests_properties(program_imports PROPERTIES LABELS release)

if(RAINFIELD_RUN_UNDER_WINE)
  add_test(NAME surface
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/run-under-wine.sh $<TARGET_FILE:surface_test>)
  set_tests_properties(surface PROPERTIES LABELS wine)
endif()

# The frames build (tests/web/frames.cmake), whose frames the Wine tests hold the emulated
# fullscreen to: the same rain as on Linux and the web, drawn by the Windows program.
include(${CMAKE_CURRENT_SOURCE_DIR}/web/frames.cmake)
add_frames_build(rainfield_frames)
set_target_properties(rainfield_frames PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shell)
