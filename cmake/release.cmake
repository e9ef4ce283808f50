# What the release says of itself, in the packages and in the Windows program's version
# resource: who makes it, and its copyright notice and licence text, taken from LICENSE.
set(RAINFIELD_MAINTAINER "rainfield developers <rainfield@example.org>")

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(RAINFIELD_COPYRIGHT "${CMAKE_MATCH_1}")
set(RAINFIELD_LICENSE_TEXT "${CMAKE_MATCH_2}")
