# Precompiled headers for the targets that include Qt Widgets everywhere.
#
# A page of the app module spends more than half its compile time reading the same Qt and
# standard headers (about 150 000 lines each time). halvo_module compiles them once into a
# precompiled header, and every test or tool that links the module reuses that one file
# instead of building its own, so a tree holds one precompiled header per compiler set-up.
#
#   HALVO_PCH=ON (default with GCC and Clang)
#     halvo_precompiled_qt(<target>) gives <target> the header cmake/halvo_qt_pch.h;
#     halvo_reuse_qt_pch(<target>) lets a target that links halvo_module use the module's.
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
