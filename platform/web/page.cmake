# The page of the web build, and what its tests build: included by the top-level file once the
# model, the renderer and the program are defined.

# The program, made in shell/, is the page's script and module, beside the page.
target_link_options(rainfield PRIVATE ${RAINFIELD_WEB_LINK_OPTIONS})
set_target_properties(rainfield PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web
                                           SUFFIX .js LINK_DEPENDS ${RAINFIELD_WEB_PAGE_JS})
configure_file(${RAINFIELD_WEB_PAGE} ${CMAKE_BINARY_DIR}/web/index.html COPYONLY)
# The README of the page's .zip, for a visitor, carrying the version; make package puts it
# beside the page.
configure_file(${PROJECT_SOURCE_DIR}/packaging/web-README.txt.in
               ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)

if(RAINFIELD_BUILD_TESTS)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests/web)
endif()
