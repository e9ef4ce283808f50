# Where an installation puts the program and its display guardian, and how the program finds
# the guardian from where it is itself. The build tree is laid out the same way for the two:
# the programs stay in shell/, the guardian goes where the same relative path leads from there.
option(RAINFIELD_DEBIAN_PACKAGE "Lay the installation out for the Debian package: the program \
in games/, the documents compressed, a changelog" OFF)
if(RAINFIELD_DEBIAN_PACKAGE)
  set(CMAKE_INSTALL_BINDIR games CACHE PATH "User executables")
endif()
include(GNUInstallDirs)

# Debian keeps a package's private helpers in /usr/lib/<package>/ (libexec/rainfield would do
# as well: the program follows either).
set(RAINFIELD_INSTALL_HELPERDIR "lib/rainfield" CACHE STRING
    "Where the display guardian is installed, below the prefix")

if(NOT WIN32)
  # The guardian's path relative to the program's directory, compiled into the program.
  cmake_path(ABSOLUTE_PATH RAINFIELD_INSTALL_HELPERDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
             OUTPUT_VARIABLE helperDirectory)
  file(RELATIVE_PATH RAINFIELD_HELPER_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${helperDirectory})
  if(RAINFIELD_HELPER_FROM_PROGRAM STREQUAL "")
    set(RAINFIELD_HELPER_FROM_PROGRAM .)
  endif()
  cmake_path(APPEND CMAKE_BINARY_DIR shell ${RAINFIELD_HELPER_FROM_PROGRAM}
             OUTPUT_VARIABLE RAINFIELD_BUILD_HELPERDIR)
  cmake_path(NORMAL_PATH RAINFIELD_BUILD_HELPERDIR)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${RAINFIELD_BUILD_HELPERDIR} NORMALIZE helperInBuild)
  if(NOT helperInBuild)
    message(FATAL_ERROR "The guardian's place (${RAINFIELD_INSTALL_HELPERDIR}) seen from the "
            "program's (${CMAKE_INSTALL_BINDIR}) lies outside the build tree")
  endif()
endif()
