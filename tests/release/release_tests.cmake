# What a release ships, checked as a person gets it: the pictures that make run takes and the
# ones committed from it, the installed tree, and the packages that make package writes.

# The rest looks at what a release ships, which the sanitizers have nothing to add to.
if(RAINFIELD_SANITIZE)
  return()
endif()

add_executable(pictures_test release/pictures_test.cpp)
target_link_libraries(pictures_test PRIVATE picture_file command GTest::gtest test_main)
target_compile_definitions(pictures_test PRIVATE
  RAINFIELD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RAINFIELD_BUILD_DIR="${PROJECT_BINARY_DIR}"
  RAINFIELD_BINARY="$<TARGET_FILE:rainfield>")
add_dependencies(pictures_test rainfield picture_measure)
add_test(NAME pictures COMMAND pictures_test --gtest_filter=-MakeRun.*)
set_tests_properties(pictures PROPERTIES LABELS release)
# make run's own script runs build/'s program and leaves the pictures there, so only the plain
# build runs it; alone, as make run is run, with no other test's programs beside it.
if(PROJECT_BINARY_DIR STREQUAL "${PROJECT_SOURCE_DIR}/build")
  add_test(NAME pictures_make_run COMMAND pictures_test --gtest_filter=MakeRun.*)
  set_tests_properties(pictures_make_run PROPERTIES RUN_SERIAL TRUE LABELS release)
endif()

# The packages, as make package writes them.
set(RAINFIELD_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH
    "Where make package writes the packages that the tests check")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE debArchitecture
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(release_facts
  RAINFIELD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RAINFIELD_BUILD_DIR="${PROJECT_BINARY_DIR}"
  RAINFIELD_DIST_DIR="${RAINFIELD_DIST_DIR}" RAINFIELD_VERSION="${PROJECT_VERSION}"
  RAINFIELD_DEB_ARCHITECTURE="${debArchitecture}" RAINFIELD_SYSTEM_PROCESSOR="${CMAKE_SYSTEM_PROCESSOR}")

# make install and make uninstall into temporary folders, and the programs run from there and
# from the unpacked Debian package.
add_desktop_test(install_test release/install_test.cpp)
target_compile_definitions(install_test PRIVATE ${release_facts})
add_dependencies(install_test rainfield-guardian installed_documents)
add_test(NAME install COMMAND install_test)

# The packages in dist/, through lintian, desktop-file-validate, man, dpkg-deb, tar, unzip,
# MinGW-w64's windres and Wine.
add_desktop_test(package_test release/package_test.cpp)
target_compile_definitions(package_test PRIVATE ${release_facts})
add_test(NAME package COMMAND package_test)
set_tests_properties(install package PROPERTIES LABELS release)

# The web page's .zip, unpacked, served and opened in headless Chromium through the web tests'
# harness (tests/web/harness.mjs and its node modules).
add_test(NAME package_web COMMAND ${RAINFIELD_NODE} ${web_tests}/package_test.mjs
                                  ${RAINFIELD_DIST_DIR} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR})
set_tests_properties(package_web PROPERTIES LABELS release SKIP_RETURN_CODE 77
                     WORKING_DIRECTORY ${web_tests})
