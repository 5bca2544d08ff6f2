# Test helpers shared by every test folder.
#
#   halvo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT] [XVFB] [SERIAL] [MAIN <file>] [TIMEOUT <s>])
#
# SERIAL: ctest runs the test with nothing else beside it (tests that measure real time).
#
# Labels: unit (plain native), qt (Qt offscreen), x11 (under a private Xvfb), wine (mingw-built,
# run under Wine). Natively built gtest executables are split into one CTest entry per case;
# Xvfb and Wine runs are one entry per executable so each gets one display or one Wine start.

include(GoogleTest)

set(HALVO_SCRIPTS_DIR "${CMAKE_SOURCE_DIR}/scripts")
set(HALVO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")

if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest as source; build it with the cross compiler.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()

  # One Wine prefix per build tree, made once before any Wine test runs, with one Xvfb display
  # for all of them; both end after the last Wine test.
  add_test(NAME wine_prefix_setup COMMAND "${HALVO_SCRIPTS_DIR}/wine-prefix.sh" "${HALVO_WINEPREFIX}")
  set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wineprefix LABELS wine TIMEOUT 300)
  add_test(NAME wine_prefix_stop COMMAND "${HALVO_SCRIPTS_DIR}/wine-prefix.sh" --stop "${HALVO_WINEPREFIX}")
  set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wineprefix LABELS wine TIMEOUT 60)
else()
  find_package(GTest REQUIRED)
endif()

function(halvo_add_test name)
  cmake_parse_arguments(T "QT;XVFB;SERIAL" "MAIN;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  halvo_warnings(${name})
  halvo_sanitizer_options(${name})
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/tests")
  if(T_MAIN)
    target_sources(${name} PRIVATE ${T_MAIN})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  elseif(T_QT)
    target_link_libraries(${name} PRIVATE halvo_qt_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  if(HALVO_SANITIZE AND T_XVFB)
    # The sanitizer tree runs the unit and qt tests only; its x11 tests are not even built.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()

  set(labels ${T_LABELS})
  if(CMAKE_CROSSCOMPILING)
    list(APPEND labels wine)
    list(REMOVE_DUPLICATES labels)
    # The emulator (wine-run.sh) gives windowed tests the prefix's shared display.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      LABELS "${labels}" TIMEOUT ${T_TIMEOUT} FIXTURES_REQUIRED wineprefix
      ENVIRONMENT "WINEPREFIX=${HALVO_WINEPREFIX};WINEDEBUG=-all")
    if(T_XVFB)
      # Windowed tests share one wineserver and display: window classes, the single-instance
      # mutex and global hotkeys are visible across its processes, so they run one at a time.
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK halvo_wine_desktop)
    endif()
  elseif(T_XVFB)
    list(APPEND labels x11)
    list(REMOVE_DUPLICATES labels)
    add_test(NAME ${name}
             COMMAND "${HALVO_SCRIPTS_DIR}/with-xvfb.sh" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  else()
    if(NOT labels)
      if(T_QT)
        set(labels qt)
      else()
        set(labels unit)
      endif()
    endif()
    set(env "")
    if(T_QT)
      set(env "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 30
      PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" RUN_SERIAL ${T_SERIAL})
  endif()
endfunction()
