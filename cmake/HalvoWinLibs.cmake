# The Qt-free Windows libraries (the channel, the host's core and Win32 parts, the installer's
# core) compile the same in the Qt-free Windows tree (build/win) and in the whole product's
# Windows tree (build/winqt): the same compiler, toolchain and flags. The Qt-free tree exports
# them (halvo_win_libs.cmake in its build folder); a tree given that file in HALVO_WIN_LIBS
# (scripts/build.sh passes it to build/winqt) links those libraries instead of compiling them
# again. The libraries' folders skip their add_library() when the target is already imported;
# so do the two Qt-free programs of setup/ (HALVO_WIN_PROGRAM_TARGETS) their add_executable().
#
# What goes into the compile of those sources is written beside the export as a key; a tree
# whose own key differs (another compiler, toolchain, flags, build type or source tree) stops
# its configure and says what differs, rather than linking objects compiled otherwise.
#
# Without HALVO_WIN_LIBS (a developer's own configure) every library is compiled here as before.
# With it, build/winqt links whatever build/win holds: after changing those libraries, build
# build/win first (scripts/build.sh does); ninja in build/winqt relinks when the files change.
set(HALVO_WIN_LIBS "" CACHE FILEPATH
    "halvo_win_libs.cmake of a Qt-free Windows tree (build/win) whose libraries this tree links instead of compiling them")
set(HALVO_WIN_LIBS_TARGETS halvo_channel halvo_host_core halvo_host_win32 halvo_setup_core)
# Qt-free programs build/winqt takes whole from build/win the same way (the setup program its
# package is packed around, the Windows build of the packer).
set(HALVO_WIN_PROGRAM_TARGETS HalvoSetup halvo_setup_pack)

# halvo_win_libs_key(<out>): one "name=value" line per input of those libraries' compile (and
# the programs' link) that the tree decides (the libraries' own CMake files are the same source in both trees).
function(halvo_win_libs_key out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  # The Qt tree's toolchain file is Qt's, which hands over to ours: compare ours.
  if(QT_CHAINLOAD_TOOLCHAIN_FILE)
    set(toolchain "${QT_CHAINLOAD_TOOLCHAIN_FILE}")
  else()
    set(toolchain "${CMAKE_TOOLCHAIN_FILE}")
  endif()
  if(toolchain)
    get_filename_component(toolchain "${toolchain}" REALPATH)
  endif()
  get_directory_property(dir_options DIRECTORY "${PROJECT_SOURCE_DIR}" COMPILE_OPTIONS)
  get_directory_property(dir_definitions DIRECTORY "${PROJECT_SOURCE_DIR}" COMPILE_DEFINITIONS)
  get_directory_property(dir_includes DIRECTORY "${PROJECT_SOURCE_DIR}" INCLUDE_DIRECTORIES)
  set(text "")
  foreach(entry
      "source|${PROJECT_SOURCE_DIR}"
      "toolchain|${toolchain}"
      "system|${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}"
      "compiler|${CMAKE_CXX_COMPILER}"
      "compiler id|${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
      "compiler target|${CMAKE_CXX_COMPILER_TARGET}"
      "sysroot|${CMAKE_SYSROOT}"
      "compile rule|${CMAKE_CXX_COMPILE_OBJECT}"
      "flags|${CMAKE_CXX_FLAGS}"
      "build type|${CMAKE_BUILD_TYPE}"
      "build type flags|${CMAKE_CXX_FLAGS_${config}}"
      "standard|${CMAKE_CXX_STANDARD} required ${CMAKE_CXX_STANDARD_REQUIRED} extensions ${CMAKE_CXX_EXTENSIONS}"
      "position independent|${CMAKE_POSITION_INDEPENDENT_CODE}"
      "standard includes|${CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES}"
      "implicit includes|${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}"
      "folder options|${dir_options}"
      "folder definitions|${dir_definitions}"
      "folder includes|${dir_includes}"
      # The two programs are linked there as well. build/win links all of its programs
      # statically (its folder's link options): the setup program asks for that itself, and
      # the packer runs the same either way.
      "linker|${CMAKE_LINKER}"
      "link rule|${CMAKE_CXX_LINK_EXECUTABLE}"
      "link flags|${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${config}}"
      "version|${HALVO_VERSION_FULL}")
    # One line an entry, whatever its value holds (lists included).
    string(REPLACE "\n" " " entry "${entry}")
    string(REPLACE ";" " " entry "${entry}")
    string(REGEX MATCH "^[^|]*" name "${entry}")
    string(REGEX REPLACE "^[^|]*[|]" "" value "${entry}")
    string(APPEND text "${name}=${value}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# halvo_win_libs_check(<key>): stops the configure when this tree's key, as it stands now, is
# not <key> (the exporting tree's), naming each entry that differs.
function(halvo_win_libs_check theirs)
  halvo_win_libs_key(ours)
  if(ours STREQUAL theirs)
    return()
  endif()
  string(REPLACE "\n" ";" ours_lines "${ours}")
  string(REPLACE "\n" ";" theirs_lines "${theirs}")
  set(differences "")
  foreach(line IN LISTS ours_lines)
    string(REGEX MATCH "^[^=]*=" name "${line}")
    set(other_line "(missing)")
    foreach(other IN LISTS theirs_lines)
      string(FIND "${other}" "${name}" at)
      if(at EQUAL 0)
        set(other_line "${other}")
      endif()
    endforeach()
    if(NOT other_line STREQUAL line)
      string(APPEND differences "\n  this tree: ${line}\n  that tree: ${other_line}")
    endif()
  endforeach()
  message(FATAL_ERROR "HALVO_WIN_LIBS: the libraries of ${HALVO_WIN_LIBS} were compiled "
    "otherwise than this tree compiles them:${differences}\n"
    "Configure that tree with this tree's compiler, toolchain and flags (bash scripts/build.sh "
    "win winqt does), or configure this one with -DHALVO_WIN_LIBS= to compile them here.")
endfunction()

# halvo_win_libs_import(): before the libraries' folders are added. Imports them when
# HALVO_WIN_LIBS names a file and the keys agree; stops the configure when they do not.
function(halvo_win_libs_import)
  if(NOT HALVO_WIN_LIBS)
    return()
  endif()
  if(NOT EXISTS "${HALVO_WIN_LIBS}")
    message(FATAL_ERROR "HALVO_WIN_LIBS: ${HALVO_WIN_LIBS} does not exist. Configure and build "
      "the Qt-free Windows tree first (bash scripts/build.sh win), or configure with "
      "-DHALVO_WIN_LIBS= to compile those libraries in this tree.")
  endif()
  unset(HALVO_WIN_LIBS_KEY)
  unset(HALVO_WIN_LIBS_EXPORT)
  include("${HALVO_WIN_LIBS}")
  if(NOT DEFINED HALVO_WIN_LIBS_KEY OR NOT HALVO_WIN_LIBS_EXPORT)
    message(FATAL_ERROR "HALVO_WIN_LIBS: ${HALVO_WIN_LIBS} is not a file the Qt-free Windows tree wrote")
  endif()
  halvo_win_libs_check("${HALVO_WIN_LIBS_KEY}")
  # Imported targets are seen by this folder and every folder below it.
  include("${HALVO_WIN_LIBS_EXPORT}")
  foreach(target IN LISTS HALVO_WIN_LIBS_TARGETS HALVO_WIN_PROGRAM_TARGETS)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "HALVO_WIN_LIBS: ${HALVO_WIN_LIBS_EXPORT} does not define ${target}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY HALVO_WIN_LIBS_IMPORTED_KEY "${HALVO_WIN_LIBS_KEY}")
  message(STATUS "Linking the Qt-free Windows libraries of ${HALVO_WIN_LIBS}")
endfunction()

# halvo_win_libs_finish(): after every folder is added. A tree that imported the libraries
# checks its key again (the folders between may have added options); a Windows tree that
# compiled them itself writes them out for another tree to link.
function(halvo_win_libs_finish)
  get_property(imported GLOBAL PROPERTY HALVO_WIN_LIBS_IMPORTED_KEY)
  if(HALVO_WIN_LIBS)
    halvo_win_libs_check("${imported}")
    return()
  endif()
  if(NOT WIN32)
    return()
  endif()
  foreach(target IN LISTS HALVO_WIN_LIBS_TARGETS HALVO_WIN_PROGRAM_TARGETS)
    if(NOT TARGET ${target})
      return()
    endif()
  endforeach()
  set(export_file "${CMAKE_BINARY_DIR}/halvo_win_libs_targets.cmake")
  export(TARGETS ${HALVO_WIN_LIBS_TARGETS} ${HALVO_WIN_PROGRAM_TARGETS} FILE "${export_file}")
  halvo_win_libs_key(key)
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/halvo_win_libs.cmake" CONTENT
"# Written by cmake/HalvoWinLibs.cmake: the Qt-free Windows libraries of this tree, for a tree
# configured with -DHALVO_WIN_LIBS=<this file>.
set(HALVO_WIN_LIBS_KEY [==[@key@]==])
set(HALVO_WIN_LIBS_EXPORT \"@export_file@\")
" @ONLY)
endfunction()
