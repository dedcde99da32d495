# One GoogleTest executable per `*_test.cpp` file of the calling folder, linked with the
# given libraries. Returns nothing; a suite that needs more links adds them by target name
# (the file name without extension). Suites that hold only on Linux sit in a `linux/` folder
# of their area, which the Windows build does not enter.

# Suites that start or stop processes named like the installed program: stopping a running
# copy kills every such process of the user, so these never run side by side.
set(QUENLARK_DEMO_PROCESS_SUITES running_copies_test install_command_test launch_test
  shortcuts_and_launch_commands_test win32_process_test win32_launch_test uninstaller_test
  CACHE INTERNAL "")
set(QUENLARK_DEMO_PROCESS_LOCK quenlark_desktop_processes CACHE INTERNAL "")
# Suites that redirect or read the user's shell folders, which the Wine prefix shares.
set(QUENLARK_SHELL_FOLDER_SUITES win32_folders_test win32_shortcut_methods_test CACHE INTERNAL "")
# Suites that map drive D: of the Wine prefix for the time they run.
set(QUENLARK_DRIVE_D_SUITES win32_drives_test CACHE INTERNAL "")
# Suites that write the app list entries of the Wine prefix's user.
set(QUENLARK_APP_LIST_SUITES win32_app_list_entry_test CACHE INTERNAL "")
set(QUENLARK_APP_LIST_LOCK quenlark_wine_app_list CACHE INTERNAL "")
# Suites whose programs open windows in the window suites' Wine prefix, one at a time.
set(QUENLARK_WINDOW_SUITES window_test CACHE INTERNAL "")

# A suite whose programs need a wrapper of their own names it in QUENLARK_EMULATOR_<suite>,
# set by the calling folder.
function(quenlark_test_suites)
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(source IN LISTS test_sources)
    get_filename_component(name "${source}" NAME_WE)
    add_executable(${name} "${source}")
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    if(WIN32)
      # In C++20 every object carries its own copy of the string members it calls, and the
      # static link takes the first archive member that has one for GoogleTest's references:
      # the C++ runtime right behind GoogleTest keeps that from being a window object, which
      # would drag the whole window and its loader's conflicting GUIDs into the suite.
      target_link_libraries(${name} PRIVATE stdc++)
      add_dependencies(${name} quenlark_wineprefix)
    endif()
    if(DEFINED QUENLARK_EMULATOR_${name})
      set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${QUENLARK_EMULATOR_${name}}")
    endif()
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${name} PRIVATE
      QUENLARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUENLARK_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(locks "")
    if(name IN_LIST QUENLARK_DEMO_PROCESS_SUITES)
      list(APPEND locks ${QUENLARK_DEMO_PROCESS_LOCK})
    endif()
    if(name IN_LIST QUENLARK_SHELL_FOLDER_SUITES)
      list(APPEND locks quenlark_shell_folders)
    endif()
    if(name IN_LIST QUENLARK_DRIVE_D_SUITES)
      list(APPEND locks quenlark_wine_drive_d)
    endif()
    if(name IN_LIST QUENLARK_APP_LIST_SUITES)
      list(APPEND locks ${QUENLARK_APP_LIST_LOCK})
    endif()
    if(name IN_LIST QUENLARK_WINDOW_SUITES)
      list(APPEND locks quenlark_wine_window)
    endif()
    set(properties "")
    if(locks)
      set(properties PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${properties})
  endforeach()
endfunction()
