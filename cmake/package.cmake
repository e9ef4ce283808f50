# make package: CPack in each build tree, for the package made from that tree's installation,
# written to dist/ with its SHA-256 sum beside it:
#   build          the tarball of the plain-prefix tree (bin/, lib/, share/)
#   build-deb      (RAINFIELD_DEBIAN_PACKAGE) the Debian package
#   build-windows  the .zip of the Windows program
set(CPACK_PACKAGE_NAME rainfield)
set(CPACK_PACKAGE_VENDOR "The rainfield authors")
set(CPACK_PACKAGE_CONTACT "${RAINFIELD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "liquid surface under rain, in real-time 3-D")
set(CPACK_PACKAGE_DESCRIPTION "\
A square field of water, 100 by 100 points, seen from beyond one corner.
Raindrops fall as short grey lines, one a second on their own and one at
each press of F2, and splash into it; rings of ripples spread from each
splash and die away while the view swings slowly back and forth.

It runs fullscreen at 512 by 384 or in a window of that size, drawn with
OpenGL 1.1. Function keys switch between the two, drop rain, and change
how the surface is drawn and shaded.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The build trees keep their programs' symbols; the packages need none.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME rainfield-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
elseif(RAINFIELD_DEBIAN_PACKAGE)
  set(CPACK_GENERATOR DEB)
  # rainfield_<version>_<architecture>.deb
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries it links, as dpkg-shlibdeps finds them, and libGL, through which SDL opens
  # its OpenGL contexts on X11 at run time (no link shows it).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
  # The X server's core fonts, without which SDL cannot show the start question. They are
  # needed where the X server runs, which need not be this machine, so Debian has a program
  # recommend a font package, never depend on one; apt installs what is recommended.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xfonts-base)
else()
  set(CPACK_GENERATOR TGZ)
  set(CPACK_PACKAGE_FILE_NAME rainfield-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

include(CPack)
