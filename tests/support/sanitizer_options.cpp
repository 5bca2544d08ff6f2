// Runtime options of the sanitizer and fuzzing trees, compiled into each of their executables
// so that ctest, gtest's test discovery and a run by hand all behave alike. The environment
// (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) still adds to or overrides them.

extern "C" {

// Any finding ends the process with a failure.
//
// Leaks are checked by the fuzz targets (HALVO_FUZZING), which run our readers alone. The test
// tree leaves the leak check off: our coroutine layer never frees the frame of a call whose
// awaited object went away (module/core/async, docs/architecture.md), so every test that ends
// while a service call is still in flight would report that frame and all it holds, as would
// the tests of that very rule. Every other finding (use after free, overflow, double free,
// undefined behaviour) fails the test.
const char* __asan_default_options() {
#ifdef HALVO_FUZZING
  return "detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1";
#else
  return "detect_leaks=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1";
#endif
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Leaks that belong to the libraries below us, never to our code; each line names whose
// allocation it is. The fuzz targets that lay text out in real widgets fill the font caches of
// fontconfig, FreeType, HarfBuzz and Qt's font engines (libQt6Gui), which those keep for the
// life of the process. An object of ours that is never freed is still reported: its own
// allocation has no frame in these libraries.
const char* __lsan_default_suppressions() {
#ifdef HALVO_FUZZING
  return "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libQt6Gui.so\n";
#else
  return "";
#endif
}

}  // extern "C"
