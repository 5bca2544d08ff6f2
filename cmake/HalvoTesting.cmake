# Test helpers shared by every test folder.
#
#   halvo_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT] [XVFB] [SERIAL] [UNSANITIZED]
#                  [CASE_PER_PROCESS] [OWN_PCH]
#                  [MAIN <file>] [TIMEOUT <s>])
#
# Every test program sees the printers of Qt's strings and JSON values (tests/support/qt_printers.h):
# in the tests' precompiled header where it reuses that, otherwise given to the compiler ahead of
# each source. OWN_PCH: the caller gives the program a precompiled header of its own that
# includes them (a second header ahead of a precompiled one would keep GCC from using it).
#
# SERIAL: ctest runs the test with nothing else beside it (tests that measure real time).
# CASE_PER_PROCESS: each case runs in a process of its own even where HALVO_TEST_PER_PROGRAM
# runs whole programs (cases that leave work pending behind them for the next one's event loop).
# UNSANITIZED: the test cannot run under the sanitizers (it measures real time, which they
# inflate): every plain tree builds it whatever its HALVO_TEST_LABELS, no sanitizer tree does.
#
# Labels: unit (plain native), qt (Qt offscreen), x11 (under a private Xvfb), wine (mingw-built,
# run under Wine). Natively built gtest executables are split into one CTest entry per case
# (HALVO_TEST_PER_PROGRAM: one per program);
# Xvfb and Wine runs are one entry per executable so each gets one display or one Wine start.
#
# HALVO_TEST_LABELS: the labels whose tests this tree builds and runs (default: all of them; a
# sanitizer tree leaves x11 out). The test command builds each test once: build/asan the unit
# and qt tests, build/linux the x11 ones (scripts/build.sh). A test of a label left out gets no
# CTest entry, and its program is only declared, never built (the test folders go on setting
# its definitions and dependencies). The developer tools' own tests and the gallery run go
# wherever the tools are built (HALVO_BUILD_TOOLS), whatever their label, and the real-time
# cases the sanitizer tree skips (HALVO_REAL_TIME_TESTS, cmake/HalvoSanitizers.cmake) in every
# plain tree.
#
#   halvo_test_labels_wanted(<var> <label>...)   TRUE in <var> when this tree runs any <label>

include(GoogleTest)

if(HALVO_SANITIZE)
  # x11 tests never ran under the sanitizers: their displays and windows are the X server's.
  set(halvo_default_test_labels unit qt)
else()
  set(halvo_default_test_labels unit qt x11 wine)
endif()
set(HALVO_TEST_LABELS "${halvo_default_test_labels}" CACHE STRING
    "Labels whose tests this tree builds (unit;qt;x11;wine); tests of other labels are left out")

if(NOT "${HALVO_TEST_LABELS}" STREQUAL "unit;qt;x11;wine")
  message(STATUS "Tests: this tree builds the labels ${HALVO_TEST_LABELS} only (HALVO_TEST_LABELS)")
endif()

# HALVO_TEST_PER_PROGRAM: one CTest entry per native gtest program instead of one per case.
# Every case of a sanitizer tree otherwise pays the program's start (about two million
# relocations and the sanitizers' set-up, about a second each) once more; the test command
# turns it on for build/asan, where that start was most of the run's time.
option(HALVO_TEST_PER_PROGRAM "One CTest entry per native gtest program, not one per case" OFF)

function(halvo_test_labels_wanted var)
  set(wanted FALSE)
  if(HALVO_TEST_ALL_LABELS)
    set(wanted TRUE)
  endif()
  foreach(label ${ARGN})
    if(label IN_LIST HALVO_TEST_LABELS)
      set(wanted TRUE)
    endif()
  endforeach()
  set(${var} ${wanted} PARENT_SCOPE)
endfunction()

set(HALVO_SCRIPTS_DIR "${CMAKE_SOURCE_DIR}/scripts")

# Every test runs with a home and XDG folders of its own (scripts/private-home.sh), never the
# real ones of whoever runs it: a native test program through its emulator property (which
# CTest and the gtest discovery put before it), any other command by starting with
# HALVO_PRIVATE_HOME. The test command checks that the real home was left alone.
set(HALVO_PRIVATE_HOME "${HALVO_SCRIPTS_DIR}/private-home.sh")
function(halvo_private_home target)
  if(NOT CMAKE_CROSSCOMPILING)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${HALVO_PRIVATE_HOME}")
  endif()
endfunction()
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

# The cases of test program <name> listed in HALVO_REAL_TIME_TESTS, into <var>.
function(halvo_real_time_cases var name)
  set(cases "")
  foreach(entry ${HALVO_REAL_TIME_TESTS})
    if(entry MATCHES "^${name}/(.+)$")
      list(APPEND cases "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${var} ${cases} PARENT_SCOPE)
endfunction()

# AUTOMOC gives every target a step of its own and a source to compile, about half a second of
# a core for each test program (longer under the sanitizers) even when there is nothing for moc
# to do, and nearly no test declares a meta-object of its own. It stays on only for a target
# whose sources, or the headers of the same name beside them, declare one.
function(halvo_automoc_only_if_needed target)
  foreach(src ${ARGN})
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(dir "${abs}" DIRECTORY)
    get_filename_component(stem "${abs}" NAME_WLE)
    foreach(f "${abs}" "${dir}/${stem}.h" "${dir}/${stem}_p.h" "${dir}/${stem}.hpp")
      if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
        file(STRINGS "${f}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [<\"](moc_[^>\"]*|[^>\"]*\\.moc)[>\"]")
        if(hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

function(halvo_add_test name)
  cmake_parse_arguments(T "QT;XVFB;SERIAL;UNSANITIZED;CASE_PER_PROCESS;OWN_PCH" "MAIN;TIMEOUT" "SOURCES;LIBS;LABELS"
                        ${ARGN})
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
  halvo_private_home(${name})
  halvo_test_code(${name})
  halvo_automoc_only_if_needed(${name} ${T_SOURCES} ${T_MAIN})
  set(printers_in_pch FALSE)
  if("halvo_module" IN_LIST T_LIBS)
    halvo_reuse_test_pch(${name})
    if(HALVO_PCH AND TARGET halvo_module)
      set(printers_in_pch TRUE)
    endif()
  endif()
  if(NOT printers_in_pch AND NOT T_OWN_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/tests/support/qt_printers.h>")
  endif()

  # The label that decides which tree builds the test: how it runs (Wine, Xvfb), else its own.
  set(labels ${T_LABELS})
  if(NOT labels AND NOT T_XVFB AND NOT CMAKE_CROSSCOMPILING)
    if(T_QT)
      set(labels qt)
    else()
      set(labels unit)
    endif()
  endif()
  if(T_UNSANITIZED)
    if(HALVO_SANITIZE)
      set(wanted FALSE)
    else()
      set(wanted TRUE)
    endif()
  elseif(CMAKE_CROSSCOMPILING)
    halvo_test_labels_wanted(wanted wine)
  elseif(T_XVFB)
    halvo_test_labels_wanted(wanted x11)
  else()
    halvo_test_labels_wanted(wanted ${labels})
  endif()
  if(NOT wanted)
    # The sanitizer tree skips the program's real-time cases (HALVO_REAL_TIME_TESTS): a plain
    # tree runs them, each alone, even when it leaves the program's label out.
    set(real_time_cases "")
    if(NOT HALVO_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
      halvo_real_time_cases(real_time_cases ${name})
    endif()
    if(NOT real_time_cases)
      # Left out of this tree: declared for the calls that follow in the test folder, not
      # built, not registered.
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
      return()
    endif()
    foreach(case ${real_time_cases})
      add_test(NAME ${case} COMMAND ${name} --gtest_filter=${case})
      set_tests_properties(${case} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
        RUN_SERIAL ${T_SERIAL})
      if(T_QT)
        set_tests_properties(${case} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
      endif()
    endforeach()
    return()
  endif()

  if(CMAKE_CROSSCOMPILING)
    list(APPEND labels wine)
    list(REMOVE_DUPLICATES labels)
    # wine-test.sh runs the program through wine-run.sh, the emulator, which gives windowed
    # tests the prefix's shared display.
    add_test(NAME ${name} COMMAND "${HALVO_SCRIPTS_DIR}/wine-test.sh" $<TARGET_FILE:${name}>)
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
             COMMAND "${HALVO_PRIVATE_HOME}" "${HALVO_SCRIPTS_DIR}/with-xvfb.sh" $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  else()
    set(env "")
    if(T_QT)
      set(env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(HALVO_TEST_PER_PROGRAM AND NOT T_CASE_PER_PROCESS)
      # One run of the whole program; the cases this tree skips are left out by a filter.
      set(skipped "")
      if(HALVO_SANITIZE)
        halvo_real_time_cases(skipped ${name})
      endif()
      set(filter "")
      if(skipped)
        list(JOIN skipped ":" skipped)
        set(filter "--gtest_filter=-${skipped}")
      endif()
      set(timeout 900)
      if(T_TIMEOUT GREATER timeout)
        set(timeout ${T_TIMEOUT})
      endif()
      add_test(NAME ${name} COMMAND ${name} ${filter})
      set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env}" RUN_SERIAL ${T_SERIAL})
    else()
      gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 30
        PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}" RUN_SERIAL ${T_SERIAL})
    endif()
  endif()
endfunction()
