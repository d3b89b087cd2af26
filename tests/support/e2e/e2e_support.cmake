# The pieces the programs that drive the real korvane program from the outside share (the
# end-to-end tests and the benchmarks that start the program): included from both, defined once.
# Plain Xlib and POSIX, no GoogleTest.
if(TARGET korvane_e2e_desktop)
  return()
endif()
find_package(X11)
find_package(Threads REQUIRED)
if(NOT X11_FOUND)
  return()
endif()
set(KORVANE_E2E_TESTS ${PROJECT_SOURCE_DIR}/tests)

# The X desktop (XTest keys and mouse, windows by title), the started program with its home and
# its pseudo-terminal line, the transfer menu's commands, the phone directory's dialog, the
# modem emulator's process and a shell on the far end of the line.
add_library(korvane_e2e_desktop STATIC
  ${KORVANE_E2E_TESTS}/support/e2e/x_desktop.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/transfer_menu.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/phone_directory.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/started_program.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/program_home.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/program_menu.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/modem_emulator.cpp
  ${KORVANE_E2E_TESTS}/support/e2e/remote_shell.cpp
  ${KORVANE_E2E_TESTS}/support/temp_directory.cpp)
target_include_directories(korvane_e2e_desktop PUBLIC ${KORVANE_E2E_TESTS})
target_link_libraries(korvane_e2e_desktop PUBLIC X11::X11 ${CMAKE_DL_LIBS})

# Scripts and the phone directory put into the program's home with the program's own file code.
add_library(korvane_e2e_home_files STATIC
  ${KORVANE_E2E_TESTS}/support/e2e/home_files.cpp
  ${KORVANE_E2E_TESTS}/support/scripted_questions.cpp)
target_include_directories(korvane_e2e_home_files PUBLIC ${KORVANE_E2E_TESTS})
target_link_libraries(korvane_e2e_home_files PUBLIC korvane_directory korvane_script)

# lrzsz on the far end of the program's line.
add_library(korvane_e2e_lrzsz STATIC
  ${KORVANE_E2E_TESTS}/support/e2e/lrzsz_on_line.cpp
  ${KORVANE_E2E_TESTS}/transfer/lrzsz.cpp)
target_link_libraries(korvane_e2e_lrzsz PUBLIC korvane_e2e_desktop Threads::Threads)

# A real telnet server with a shell behind it (inetutils or busybox telnetd, started per
# connection on a port of its own), for the built-in modem to dial.
add_library(korvane_e2e_telnet_host STATIC ${KORVANE_E2E_TESTS}/support/telnet_host.cpp
  ${KORVANE_E2E_TESTS}/support/peer_process.cpp)
target_link_libraries(korvane_e2e_telnet_host PUBLIC korvane_e2e_desktop Threads::Threads)

# The status strip read back from the screen, by the program's own layout and fonts (Qt Gui).
if(TARGET Qt6::Gui)
  add_library(korvane_e2e_strip STATIC ${KORVANE_E2E_TESTS}/support/e2e/strip_reader.cpp)
  target_include_directories(korvane_e2e_strip PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(korvane_e2e_strip PUBLIC korvane_e2e_desktop Qt6::Gui)
endif()

# Preloaded into the program to take its descriptors away at a moment the test chooses; without
# sanitizers, which would have to come first among the program's libraries.
add_library(korvane_e2e_no_descriptors MODULE
  ${KORVANE_E2E_TESTS}/support/e2e/no_descriptors_preload.c)
target_compile_options(korvane_e2e_no_descriptors PRIVATE -fno-sanitize=all)
target_link_options(korvane_e2e_no_descriptors PRIVATE -fno-sanitize=all)
target_link_libraries(korvane_e2e_no_descriptors PRIVATE ${CMAKE_DL_LIBS})
