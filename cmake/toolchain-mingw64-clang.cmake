# Cross build for 64-bit Windows with clang 14, against Debian's mingw-w64 (posix threads):
# the same headers, import libraries and C++ runtime as the GCC toolchain
# (toolchain-mingw64.cmake), so what it builds links with a mingw-w64 GCC Qt and ships the same
# DLLs. Clang compiles the app module's pages in far less time than GCC and its precompiled
# header is a fraction of the size; lld links.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HALVO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${HALVO_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${HALVO_MINGW_PREFIX})
set(CMAKE_RC_COMPILER ${HALVO_MINGW_PREFIX}-windres)
set(CMAKE_AR /usr/bin/${HALVO_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${HALVO_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

# The sysroot keeps the host's headers and libraries out. Clang does not find the GCC's C++
# headers and runtime in Debian's "<version>-posix" folder by itself: they are named here,
# ahead of the C headers they include next.
file(GLOB halvo_mingw_gcc_dirs LIST_DIRECTORIES true "/usr/lib/gcc/${HALVO_MINGW_PREFIX}/*-posix")
list(SORT halvo_mingw_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET halvo_mingw_gcc_dirs 0 halvo_mingw_gcc)
set(halvo_cxx_include "${halvo_mingw_gcc}/include/c++")
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr/${HALVO_MINGW_PREFIX}")
string(JOIN " " CMAKE_CXX_FLAGS_INIT "--sysroot=/usr/${HALVO_MINGW_PREFIX}"
  "-isystem ${halvo_cxx_include}"
  "-isystem ${halvo_cxx_include}/${HALVO_MINGW_PREFIX}"
  "-isystem ${halvo_cxx_include}/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${halvo_mingw_gcc}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -L${halvo_mingw_gcc}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${halvo_mingw_gcc}")
# The Windows libraries CMake gives a GCC build, and winpthreads, which the posix-threads C++
# runtime calls and GCC's driver adds by itself.
set(halvo_mingw_libs "-lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32 -ladvapi32 -lpthread")
set(CMAKE_C_STANDARD_LIBRARIES "${halvo_mingw_libs}" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "${halvo_mingw_libs}" CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH /usr/${HALVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests built here run under Wine through our runner.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
