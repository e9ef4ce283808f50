# What an installation holds. make install puts it under a prefix; the packages are made from
# it (package.cmake). Where the program and its guardian go is set in layout.cmake.
if(WIN32)
  # The .zip: the program, with a README of its own for Windows and the licence, as Windows
  # opens them.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-README.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
  install(TARGETS rainfield RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  return()
endif()

set(generated ${PROJECT_BINARY_DIR}/installed)
file(MAKE_DIRECTORY ${generated})

# The README as it is installed, alone: the pages of docs/ and the picture it links are not
# installed, so its picture goes and its links to them become their plain text, which names
# them (`docs/linux.md`). Links to the web and within the file stay.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REGEX REPLACE "!\\[[^]]*\\]\\([^)]*\\)\n\n" "" readme "${readme}")
string(REGEX REPLACE "\\[([^]]*)\\]\\([^):#][^):]*\\)" "\\1" readme "${readme}")
file(WRITE ${generated}/README.md.new "${readme}")
configure_file(${generated}/README.md.new ${generated}/source/README.md COPYONLY)

# Files that go in compressed as Debian wants them: gzip -9n keeps no name or time inside, so
# the same text always gives the same file.
set(compressed "")
function(add_compressed source name)
  add_custom_command(OUTPUT ${generated}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${generated}/${name}
    COMMAND gzip -9nf ${generated}/${name}
    DEPENDS ${source} VERBATIM)
  set(compressed ${compressed} ${generated}/${name}.gz PARENT_SCOPE)
endfunction()

# The manual page, carrying the version.
configure_file(${PROJECT_SOURCE_DIR}/docs/rainfield.6.in ${generated}/source/rainfield.6 @ONLY)
add_compressed(${generated}/source/rainfield.6 rainfield.6)

# The copyright file in Debian's form: the licence text with each line indented by one
# space, an empty one written " .".
string(REPLACE "\n\n" "\n.\n" RAINFIELD_LICENSE_TEXT "${RAINFIELD_LICENSE_TEXT}")
string(REPLACE "\n" "\n " RAINFIELD_LICENSE_TEXT " ${RAINFIELD_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${generated}/copyright @ONLY)

install(TARGETS rainfield RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS rainfield-guardian RUNTIME DESTINATION ${RAINFIELD_INSTALL_HELPERDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/rainfield.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size 256 48)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/rainfield-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME rainfield.png)
endforeach()
install(FILES ${generated}/rainfield.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${generated}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(RAINFIELD_DEBIAN_PACKAGE)
  # The changelog's newest entry takes the version from project(); older entries keep theirs.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${generated}/source/changelog
                 @ONLY)
  add_compressed(${generated}/source/changelog changelog)
  add_compressed(${generated}/source/README.md README.md)
  install(FILES ${generated}/changelog.gz ${generated}/README.md.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Stripped as Debian strips programs: the compiler's comment and notes go too.
  foreach(program ${CMAKE_INSTALL_BINDIR}/rainfield
                  ${RAINFIELD_INSTALL_HELPERDIR}/rainfield-guardian)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
                        \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program} COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
else()
  install(FILES ${generated}/source/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
add_custom_target(installed_documents ALL DEPENDS ${compressed})
