# Tests of the shell and of the whole program; included once the program target exists.
find_package(X11 REQUIRED)

add_library(msgbox_spy SHARED support/msgbox_spy.cpp)
target_link_libraries(msgbox_spy PRIVATE SDL2::SDL2 ${CMAKE_DL_LIBS})
# The spy is loaded into the program, instrumented or not; it stays plain.
target_compile_options(msgbox_spy PRIVATE -fno-sanitize=all)
target_link_options(msgbox_spy PRIVATE -fno-sanitize=all)

add_executable(program_test program_test.cpp support/desktop.cpp)
target_link_libraries(program_test PRIVATE test_support GTest::gtest GTest::gtest_main X11::X11 X11::Xtst X11::Xfixes)
target_compile_definitions(program_test PRIVATE
  RAINFIELD_BINARY="$<TARGET_FILE:rainfield>" RAINFIELD_SPY="$<TARGET_FILE:msgbox_spy>")
add_dependencies(program_test rainfield msgbox_spy)
add_test(NAME program COMMAND program_test)

add_executable(display_guardian_test display_guardian_test.cpp support/desktop.cpp
  support/screen_changes.cpp)
target_link_libraries(display_guardian_test PRIVATE test_support GTest::gtest GTest::gtest_main
  X11::X11 X11::Xtst X11::Xfixes X11::Xrandr)
target_compile_definitions(display_guardian_test PRIVATE RAINFIELD_BINARY="$<TARGET_FILE:rainfield>"
  RAINFIELD_SPY="$<TARGET_FILE:msgbox_spy>" RAINFIELD_GUARDIAN="$<TARGET_FILE:rainfield-guardian>")
add_dependencies(display_guardian_test rainfield rainfield-guardian msgbox_spy)
add_test(NAME display_guardian COMMAND display_guardian_test)

add_executable(guardian_test guardian_test.cpp)
target_link_libraries(guardian_test PRIVATE x11_modes test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(guardian_test PRIVATE
  RAINFIELD_GUARDIAN="$<TARGET_FILE:rainfield-guardian>")
add_dependencies(guardian_test rainfield-guardian)
add_test(NAME guardian COMMAND guardian_test)

add_executable(shell_test shell_test.cpp)
target_link_libraries(shell_test PRIVATE shell test_support GTest::gtest)
add_test(NAME shell COMMAND shell_test)

add_executable(display_mode_test display_mode_test.cpp)
target_link_libraries(display_mode_test PRIVATE shell test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(display_mode_test PRIVATE
  RAINFIELD_GUARDIAN="$<TARGET_FILE:rainfield-guardian>")
add_dependencies(display_mode_test rainfield-guardian)
add_test(NAME display_mode COMMAND display_mode_test)

# The platform's routines as the shell calls them, wrapped at link time so that each can be
# made to fail; the layer underneath is the real one.
set(wrapped_platform RegisterClassA UnregisterClassA ChangeDisplaySettingsA CreateWindowExA GetDC
    ReleaseDC ChoosePixelFormat SetPixelFormat wglCreateContext wglMakeCurrent wglDeleteContext
    DestroyWindow ShowCursor MessageBoxA PeekMessageA GetModuleHandleA AdjustWindowRectEx
    ShowWindow SetForegroundWindow SetFocus SwapBuffers _Z16SetupRenderStatev _Z10ResizeViewii
    glEnable glDisable glPolygonMode)
list(TRANSFORM wrapped_platform PREPEND "-Wl,--wrap=")
add_executable(fault_test fault_test.cpp)
target_link_libraries(fault_test PRIVATE shell test_support GTest::gtest)
target_link_options(fault_test PRIVATE ${wrapped_platform})
add_test(NAME fault COMMAND fault_test)
