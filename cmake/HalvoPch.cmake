# Precompiled headers for the targets that include Qt Widgets everywhere.
#
# A page of the app module spends more than half its compile time reading the same Qt and
# standard headers (about 150 000 lines each time). halvo_module compiles them once into a
# precompiled header, and every test or tool that links the module reuses that one file
# instead of building its own, so a tree holds one precompiled header per compiler set-up.
#
#   HALVO_PCH=ON (default with GCC and Clang)
#     halvo_precompiled_qt(<target>) gives <target> the header cmake/halvo_qt_pch.h;
#     halvo_reuse_qt_pch(<target>) lets a target that links halvo_module use the module's;
#     halvo_reuse_test_pch(<test>) gives a test program that links halvo_module the tests' own
#     header (cmake/halvo_test_pch.h: the module's plus GoogleTest), compiled once per tree.
#
#   HALVO_TEST_OPTIMIZE=OFF (default)
#     halvo_test_code(<test>) compiles a native test program's own sources unoptimised. They
#     run for moments and compile for long (GoogleTest's macros expand to a great deal of code,
#     and the sanitizers instrument all of it): -O0 takes about half the time of -O1 or -O2.
#     The code under test is the product's own libraries, optimised as shipped.
#
# Only system headers go in (Qt and the standard library): they never change under a build,
# so the header never forces a rebuild of its own. Clang rejects a reused header whose
# definitions differ from the reusing target's instead of falling back to the plain includes;
# every target that reuses it is compiled with the module's definitions.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(halvo_pch_default ON)
else()
  set(halvo_pch_default OFF)
endif()
option(HALVO_PCH "Precompile the Qt and standard headers of the app module and its tests" ${halvo_pch_default})
option(HALVO_TEST_OPTIMIZE "Optimise the tests' own code as the product's (off: -O0, quicker to build)" OFF)

# Native trees only: against mingw-w64's libstdc++, clang's unoptimised code defines
# std::type_info::operator== a second time beside the static runtime's (a link error), and the
# Windows trees hold few tests.
function(halvo_test_code target)
  # Tests' own code needs no fuzzing coverage where the fuzz targets share the tree
  # (cmake/HalvoSanitizers.cmake).
  set_target_properties(${target} PROPERTIES HALVO_TEST_CODE ON)
  if(NOT HALVO_TEST_OPTIMIZE AND NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # After the build type's and the sanitizers' -O, so this one holds.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
  endif()
endfunction()

function(halvo_precompiled_qt target)
  if(HALVO_PCH)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/halvo_qt_pch.h>")
  endif()
endfunction()

function(halvo_reuse_qt_pch target)
  if(HALVO_PCH AND TARGET halvo_module)
    target_precompile_headers(${target} REUSE_FROM halvo_module)
    # Loading the header costs GCC seconds a source even where nothing in it is used: a test
    # program's sanitizer options and its (empty) moc collection include no Qt and skip it.
    set_source_files_properties("${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp"
      "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The tests' header: made by a target of its own with a test program's compile options (-O0 and
# all), since a precompiled header only serves sources compiled like it.
function(halvo_reuse_test_pch target)
  if(NOT HALVO_PCH OR NOT TARGET halvo_module)
    return()
  endif()
  # Qt Test is in the header (most tests read it), so every test that takes the header links it
  # and is compiled with its definition (QT_TESTLIB_LIB), as a reused header asks. The header
  # itself takes Qt Test's headers and that definition only: Qt Test's other two name the
  # folders of the test that uses it, which differ from test to test.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  if(NOT TARGET halvo_test_pch)
    add_library(halvo_test_pch OBJECT "${PROJECT_SOURCE_DIR}/cmake/halvo_pch_anchor.cpp")
    set_target_properties(halvo_test_pch PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
    target_link_libraries(halvo_test_pch PRIVATE halvo_module GTest::gtest GTest::gmock)
    target_include_directories(halvo_test_pch SYSTEM PRIVATE
      "$<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>")
    target_compile_definitions(halvo_test_pch PRIVATE QT_TESTLIB_LIB)
    halvo_test_code(halvo_test_pch)
    target_precompile_headers(halvo_test_pch PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/halvo_test_pch.h>")
  endif()
  target_precompile_headers(${target} REUSE_FROM halvo_test_pch)
  target_link_libraries(${target} PRIVATE Qt6::Test)
  set_source_files_properties("${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp"
    "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
