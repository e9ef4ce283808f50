# The frames build (same_rain.h, frames_prefix.h, frames.cpp) of the program, for Linux and for
# the web alike: the same rain and the same clock, and the frames that the comparison holds
# side by side kept.
function(add_frames_build target)
  add_library(${target}_model STATIC ${PROJECT_SOURCE_DIR}/surface/surface.cpp
                                     ${PROJECT_SOURCE_DIR}/render/render.cpp
                                     ${PROJECT_SOURCE_DIR}/tests/web/frames.cpp)
  target_include_directories(${target}_model PUBLIC ${PROJECT_SOURCE_DIR}/surface
                                                    ${PROJECT_SOURCE_DIR}/render)
  target_compile_options(${target}_model PRIVATE -fno-trapping-math
                         "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/web/same_rain.h")
  target_link_libraries(${target}_model PUBLIC gl_mapping OpenGL::GL OpenGL::GLU platform)
  add_executable(${target} ${RAINFIELD_SHELL_SOURCES} ${RAINFIELD_SHELL_ENTRY})
  target_compile_options(${target} PRIVATE
                         "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/web/frames_prefix.h")
  target_link_libraries(${target} PRIVATE ${target}_model sound_switch platform)
endfunction()
