# The page of the web build, and what its tests build: included by the top-level file once the
# model and the renderer are defined.
add_executable(rainfield ${RAINFIELD_SHELL_SOURCES} ${RAINFIELD_SHELL_ENTRY})
target_link_libraries(rainfield PRIVATE render surface platform)
target_link_options(rainfield PRIVATE ${RAINFIELD_WEB_LINK_OPTIONS})
set_target_properties(rainfield PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web
                                           SUFFIX .js LINK_DEPENDS ${RAINFIELD_WEB_PAGE_JS})
add_custom_command(TARGET rainfield POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RAINFIELD_WEB_PAGE} ${CMAKE_BINARY_DIR}/web/)

option(RAINFIELD_BUILD_TESTS "Build the tests" ON)
if(RAINFIELD_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests/web)
endif()
