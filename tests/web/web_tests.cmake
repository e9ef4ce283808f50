# The web build's tests, run from the plain build: the web build is a tree of its own (make web),
# found here as the Wine tests find the Windows one. Each skips (77) where the page, node,
# its browser or the tests' node modules are missing, and fails instead when CI is set.
set(RAINFIELD_WEB_BUILD ${PROJECT_SOURCE_DIR}/build-web CACHE PATH
    "The web build, whose page and node programs the web tests run")
find_program(RAINFIELD_NODE node)
if(NOT RAINFIELD_NODE)
  set(RAINFIELD_NODE node)
endif()
set(web_tests ${CMAKE_CURRENT_SOURCE_DIR}/web)
include(${web_tests}/frames.cmake)

# The page in headless Chromium, driven through its keys and pictures.
add_test(NAME web_page COMMAND ${RAINFIELD_NODE} ${web_tests}/page_test.mjs
                               ${RAINFIELD_WEB_BUILD}/web)
set_tests_properties(web_page PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests}
  ENVIRONMENT RAINFIELD_WEB_PICTURES=${CMAKE_CURRENT_BINARY_DIR})

# What headless Chromium cannot show (Esc in fullscreen, the 4:3 picture on screens of other
# shapes), in a headed one on a private Xvfb with real X key presses. It runs alone: beside
# other tests on a loaded machine, the browser now and then leaves its fullscreen by itself
# (openbox and the browser disagreeing on the window's state), which no page can prevent.
add_test(NAME web_fullscreen COMMAND ${RAINFIELD_NODE} ${web_tests}/fullscreen_test.mjs
                                     ${RAINFIELD_WEB_BUILD}/web)
set_tests_properties(web_fullscreen PROPERTIES LABELS web SKIP_RETURN_CODE 77 RUN_SERIAL TRUE
                     WORKING_DIRECTORY ${web_tests}
                     ENVIRONMENT RAINFIELD_WEB_PICTURES=${CMAKE_CURRENT_BINARY_DIR})

# The page a visitor keeps, in headless Chromium: offline from a deep path, a new version by its
# rule, installable, opened from a file, and saying what it is.
add_test(NAME web_keep COMMAND ${RAINFIELD_NODE} ${web_tests}/keep_test.mjs ${RAINFIELD_WEB_BUILD}/web)
set_tests_properties(web_keep PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests})

# The page's main path in Firefox ESR and in WebKit, each headed on a private Xvfb (neither
# draws WebGL headless here), driven through its WebDriver; and in them and in a headed
# Chromium, what the browser does with its own keys while the program runs.
foreach(engine firefox webkit chromium)
  add_test(NAME web_${engine} COMMAND ${RAINFIELD_NODE} ${web_tests}/engines_test.mjs ${engine}
                                      ${RAINFIELD_WEB_BUILD}/web)
  set_tests_properties(web_${engine} PROPERTIES LABELS web SKIP_RETURN_CODE 77
                       WORKING_DIRECTORY ${web_tests})
endforeach()

add_frames_build(rainfield_frames)
# The Linux program's frames and the page's at the same frame numbers, under the same rain.
add_test(NAME web_frames COMMAND ${RAINFIELD_NODE} ${web_tests}/frames_test.mjs
                                 $<TARGET_FILE:rainfield_frames> ${RAINFIELD_WEB_BUILD}/tests/web/frames)
set_tests_properties(web_frames PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests})

# The tests' own scripts and the page's (platform/web/*.js) through ESLint (eslint.config.js).
add_test(NAME web_lint COMMAND ${RAINFIELD_NODE} ${web_tests}/lint.mjs)
set_tests_properties(web_lint PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests})

# The web layer's messages held against Wine's in one scripted run (wine_trace.txt holds Wine's,
# as tests/windows/message_trace_test.cpp recorded them).
add_test(NAME web_message_trace COMMAND ${RAINFIELD_NODE} ${web_tests}/trace_test.mjs
                                        ${RAINFIELD_WEB_BUILD}/tests/web/trace)
set_tests_properties(web_message_trace PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests})

# A fast stroke's trail on the page, seen in its pictures and in the trace build's record of
# each frame's fresh splashes.
add_test(NAME web_trail COMMAND ${RAINFIELD_NODE} ${web_tests}/trail_test.mjs
                                ${RAINFIELD_WEB_BUILD}/tests/web/trace)
set_tests_properties(web_trail PROPERTIES LABELS web SKIP_RETURN_CODE 77 WORKING_DIRECTORY ${web_tests})

# The page's sound in each engine: the synthesis rendered offline, F9 and the strip's F9.
foreach(engine firefox webkit chromium)
  add_test(NAME web_sound_${engine} COMMAND ${RAINFIELD_NODE} ${web_tests}/sound_test.mjs ${engine}
                                            ${RAINFIELD_WEB_BUILD}/web)
  set_tests_properties(web_sound_${engine} PROPERTIES LABELS web SKIP_RETURN_CODE 77
                       WORKING_DIRECTORY ${web_tests})
endforeach()
