// Runtime options of the sanitizer and fuzzing trees, compiled into each of their executables
// so that ctest, gtest's test discovery and a run by hand all behave alike. The environment
// (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) still adds to or overrides them.

extern "C" {

// Any finding ends the process with a failure; leaks are checked at exit.
const char* __asan_default_options() {
  return "detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1:strict_init_order=1";
}

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Leaks that belong to the libraries below us, never to our code: each line names whose
// allocation it is and why it is not ours to free.
const char* __lsan_default_suppressions() { return ""; }

}  // extern "C"
