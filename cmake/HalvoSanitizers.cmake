# Sanitizer and fuzzing builds.
#
#   HALVO_SANITIZE=ON        every target with AddressSanitizer and UBSan, no recovery: the first
#                            finding ends the process with a failure (build/asan).
#   HALVO_BUILD_FUZZERS=ON   clang with libFuzzer: the product's code instrumented for coverage
#                            and the same sanitizers; the fuzz targets in fuzz/ (build/fuzz).
#
# Both at once (build/asan in the test command): the tests and the fuzz targets share one
# compile of the product's code. Only the fuzz targets link libFuzzer; a test program resolves
# the coverage hooks to the sanitizer runtime's empty defaults, and the tests' own sources
# (halvo_test_code) carry no coverage instrumentation, which nothing reads there.
#
# Both trees run with built-in runtime options (tests/support/sanitizer_options.cpp), so a test
# or fuzz target behaves the same under ctest, gtest discovery and by hand.
option(HALVO_SANITIZE "Build with AddressSanitizer and UBSan, any finding fatal" OFF)
option(HALVO_BUILD_FUZZERS "Build the fuzz targets (clang with libFuzzer)" OFF)

if(HALVO_SANITIZE OR HALVO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "sanitizer builds need a native GCC or Clang")
  endif()
  # -O1 and line tables only: the usual trade for sanitizer runs, and the tree builds in about
  # two thirds of the time of a full-debug-info build (these flags come after the build type's).
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1)
  # The tests' own sources (halvo_test_code) keep AddressSanitizer, so a test that reads what the
  # product freed still fails, but leave out UBSan's checks: GoogleTest's macros expand to a
  # great deal of arithmetic and casts that UBSan instruments for nothing we ship, about a fifth
  # of each test source's compile. The product's code, and the runtime, keep all of UBSan.
  add_compile_options("$<$<BOOL:$<TARGET_PROPERTY:HALVO_TEST_CODE>>:-fno-sanitize=undefined>")
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit its indirect-call type check (-fsanitize=function) for our
    # coroutines ("Cannot represent a difference across sections"); the rest of UBSan stays.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

if(HALVO_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz targets need clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for every library; only the fuzz targets link libFuzzer's main.
  add_compile_options("$<$<NOT:$<BOOL:$<TARGET_PROPERTY:HALVO_TEST_CODE>>>:-fsanitize=fuzzer-no-link>")
endif()

# The runtime options and leak suppressions of the sanitizer trees, compiled into a target.
function(halvo_sanitizer_options target)
  if(HALVO_SANITIZE OR HALVO_BUILD_FUZZERS)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp")
  endif()
endfunction()

# Tests that judge by real time how long something takes or when it starts, which sanitizers
# stretch several times over, as <test program>/<case>: they run in the plain tree only (a plain
# tree that leaves their program's label out still runs these cases: cmake/HalvoTesting.cmake).
set(HALVO_REAL_TIME_TESTS
  design2_tables_test/RichHtmlParse.HostileBodiesStayCheap  # parses hostile bodies within 2 s each
  design2_views_test/Views2Test.TabBarDriftStartsLateAndOnlyWhileShown  # the drift must not start before its delay
)
if(HALVO_SANITIZE)
  # ctest reads this file from the top of the build tree.
  list(TRANSFORM HALVO_REAL_TIME_TESTS REPLACE "^[^/]*/" "" OUTPUT_VARIABLE halvo_ignored)
  string(REPLACE ";" " " halvo_ignored "${halvo_ignored}")
  file(WRITE "${CMAKE_BINARY_DIR}/CTestCustom.cmake"
       "# Written by cmake/HalvoSanitizers.cmake.\nset(CTEST_CUSTOM_TESTS_IGNORE ${halvo_ignored})\n")
endif()
