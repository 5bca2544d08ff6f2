#!/usr/bin/env bash
# Installs what is missing and builds the trees (with HALVO_TEST_SPLIT=1, as the test command
# runs it, each test is built in one of them only):
#   build/linux  the native build (Qt 6, clang 14 when present): engine, app module, Linux
#                host, the tools and their tests, the benchmarks and the tests; split: the
#                channel benchmark the test command runs and the x11 tests (end-to-end runs
#                included) only
#   build/asan   the native build again under AddressSanitizer and UBSan (clang 14 when
#                present), for the unit and qt tests (no benchmarks, no tools)
#   build/fuzz   the fuzz targets (fuzz/), clang with libFuzzer; built when clang is present,
#                always in CI; split: build/asan holds them (and compiles the product once
#                for both), so this tree is left out
#   build/win    the Windows cross build (mingw-w64, clang 14 when present) of the Qt-free
#                parts, tested under Wine
#   build/winqt  the whole product for Windows (the same compiler) against the Windows Qt SDK
#                (scripts/windows-qt-sdk.sh); its program folder is build/winqt/package,
#                its setup program build/winqt/setup/HalvoSetup-full.exe; it links build/win's
#                Qt-free libraries (the channel, the host's core and Win32 parts, the
#                installer's core) instead of compiling them again (cmake/HalvoWinLibs.cmake)
#
#   bash scripts/build.sh               every tree, in the order above
#   bash scripts/build.sh win winqt     the trees named, in the order named (build/winqt packs
#                                       its setup program with build/linux's packer, so it
#                                       builds build/linux first when that is missing, and
#                                       brings build/win's libraries up to date first unless
#                                       build/win was built just before)
#   HALVO_LINUX_TARGETS="halvo_desk app" bash scripts/build.sh linux
#                                       only those targets of build/linux (scripts/run.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_trees=(linux asan fuzz win winqt)
trees=("$@")
((${#trees[@]})) || trees=("${all_trees[@]}")
for tree in "${trees[@]}"; do
  [[ " ${all_trees[*]} " == *" $tree "* ]] ||
    { echo "build: no tree '$tree' (trees: ${all_trees[*]})" >&2; exit 2; }
done

# The test command builds tree after tree and installs what is missing before the first.
[[ "${HALVO_DEPS_DONE:-0}" == 1 ]] || bash scripts/deps.sh

jobs=${HALVO_JOBS:-$(nproc)}
# The app module's precompiled header (cmake/HalvoPch.cmake): ccache caches what includes it
# only when told that the header's time stamps and macros may be trusted.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

# Each stage reports its wall and CPU time (user and system of everything it ran) on stderr:
# docs/ci-time.md is made from these lines.
stage() {
  local name=$1
  shift
  local TIMEFORMAT="stage $name: %0R s wall, %0U s user, %0S s sys"
  time "$@"
}
# build_tree <dir> <cmake options>...: configures and builds one tree (all, or $build_target).
build_tree() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" &&
    cmake --build "$dir" -j "$jobs" ${build_target:+--target $build_target}
}
build_type=${HALVO_BUILD_TYPE:-RelWithDebInfo}
# Line tables are enough for the backtraces of tests and crash reports, and cost a fraction of
# full debug information to compile and link (HALVO_DEBUG_INFO=-g for a debugger's full view).
debug_info=${HALVO_DEBUG_INFO:--g1}
native_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $debug_info -DNDEBUG"
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $debug_info -DNDEBUG")

# HALVO_TEST_SPLIT=1 (the test command): each test is built once. The unit and qt tests run
# under the sanitizers, so the plain tree builds the x11 ones (HALVO_TEST_LABELS) and, of the
# benchmarks, the one the test command runs. Otherwise (scripts/run.sh, by hand) the plain tree
# keeps every test and benchmark, as a developer's own configure does.
linux_labels="unit;qt;x11;wine"
bench_all=ON
if [[ "${HALVO_TEST_SPLIT:-0}" == 1 ]]; then
  bench_all=OFF
  [[ "${HALVO_SKIP_ASAN:-0}" == 1 ]] || linux_labels="x11"
fi
# clang 14 (installed by deps.sh) builds every tree: with the module's precompiled header it
# needs about two thirds of GCC's CPU time for the plain tree, under half for the sanitizer
# tree and a quarter of mingw-w64's GCC for the Windows product (docs/ci-time.md). The Windows
# trees use mingw-w64's headers and C++ runtime either way
# (cmake/toolchain-mingw64-clang.cmake). Without clang, GCC builds them all.
clang_flags=()
win_toolchain="$root/cmake/toolchain-mingw64.cmake"
win_compiler=""
if command -v clang++-14 >/dev/null && command -v clang-14 >/dev/null; then
  clang_flags=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
  win_toolchain="$root/cmake/toolchain-mingw64-clang.cmake"
  win_compiler=clang++-14
fi
# same_compiler <dir> <compiler path or "">: an existing tree configured with another compiler
# is made again from scratch (CMake cannot switch a tree's compiler in place).
same_compiler() {
  local dir=$1 wanted=$2 had
  [[ -f "$dir/CMakeCache.txt" ]] || return 0
  had=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
  # A toolchain file (the Windows trees) names the compiler outside the cache: CMake's own
  # record of it then, or every run would make those trees again from scratch.
  if [[ -z "$had" ]]; then
    had=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$dir"/CMakeFiles/*/CMakeCXXCompiler.cmake \
      2>/dev/null | tail -n 1 || true)
  fi
  if [[ -n "$wanted" && "$had" != *"$wanted" ]] || [[ -z "$wanted" && "$had" == *clang* ]]; then
    rm -rf "$dir"
  fi
}

# Split, with clang: the fuzz targets are built in build/asan, against the same compile of the
# product's code as the sanitizer tests (cmake/HalvoSanitizers.cmake), instead of compiling
# their readers a second time in build/fuzz. The product's code there carries libFuzzer's
# coverage instrumentation; the tests' own code does not.
fuzz_in_asan=OFF
if [[ "${HALVO_TEST_SPLIT:-0}" == 1 && "${HALVO_SKIP_ASAN:-0}" != 1 && "${HALVO_SKIP_FUZZ:-0}" != 1 ]] &&
  ((${#clang_flags[@]})); then
  fuzz_in_asan=ON
fi

build_linux() {
  same_compiler build/linux "${clang_flags:+clang++-14}"
  build_target=${HALVO_LINUX_TARGETS:-} stage linux build_tree build/linux "${native_flags[@]}" \
    "${clang_flags[@]}" -DHALVO_TEST_LABELS="$linux_labels" -DHALVO_BENCH_ALL="$bench_all"
}

build_asan() {
  [[ "${HALVO_SKIP_ASAN:-0}" != 1 ]] || return 0
  same_compiler build/asan "${clang_flags:+clang++-14}"
  # One CTest entry per test program: a sanitized program's start costs about a second, which
  # one entry per case paid over a thousand times (HALVO_TEST_PER_PROGRAM).
  stage asan build_tree build/asan "${native_flags[@]}" "${clang_flags[@]}" -DHALVO_SANITIZE=ON \
    -DHALVO_TEST_PER_PROGRAM=ON -DHALVO_TEST_LABELS="unit;qt" -DHALVO_BUILD_BENCHMARKS=OFF \
    -DHALVO_BUILD_TOOLS=OFF -DHALVO_BUILD_FUZZERS:BOOL=$fuzz_in_asan
}

build_fuzz() {
  [[ "${HALVO_SKIP_FUZZ:-0}" != 1 ]] || return 0
  if [[ $fuzz_in_asan == ON ]]; then
    echo "build: the fuzz targets are built in build/asan" >&2
    return 0
  fi
  # deps.sh installs clang 14 with its libFuzzer runtime.
  if ((${#clang_flags[@]})); then
    build_target=halvo_fuzzers stage fuzz build_tree build/fuzz "${native_flags[@]}" \
      "${clang_flags[@]}" -DHALVO_BUILD_FUZZERS=ON \
      -DHALVO_BUILD_TESTS=OFF -DHALVO_BUILD_BENCHMARKS=OFF -DHALVO_BUILD_TOOLS=OFF
  elif [[ "${CI:-}" == true ]]; then
    echo "build: clang is missing, so the fuzz targets cannot be built" >&2
    exit 1
  else
    echo "build: no clang here; the fuzz targets are left out" >&2
  fi
}

# The Qt-free Windows libraries build/winqt links from build/win, and the two Qt-free programs
# it takes from there (cmake/HalvoWinLibs.cmake).
win_libs=(halvo_channel halvo_host_core halvo_host_win32 halvo_setup_core HalvoSetup halvo_setup_pack)
win_built=0
# build_win [stage name]: the whole tree, or (stage win-libs) what build/winqt takes from it.
build_win() {
  [[ "${HALVO_SKIP_WINDOWS:-0}" != 1 ]] || return 0
  local name=${1:-win} targets=""
  [[ $name == win ]] || targets="${win_libs[*]}"
  same_compiler build/win "$win_compiler"
  build_target=$targets stage "$name" build_tree build/win "${native_flags[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$win_toolchain" -DHALVO_WITH_QT=OFF -DHALVO_BUILD_BENCHMARKS=OFF
  win_built=1
}

build_winqt() {
  [[ "${HALVO_SKIP_WINDOWS:-0}" != 1 ]] || return 0
  [[ -x build/linux/out/halvo_setup_pack ]] || build_linux
  # The whole product for Windows builds against our Windows Qt SDK: made once per machine
  # from Debian's source (minutes), then taken from its cache. A failed SDK build stops here.
  # The app module needs nothing beyond Qt Base there (its coroutines are our own, its secrets
  # go to Windows' credential store directly), so the SDK's other libraries do not matter.
  local sdk
  sdk=$(stage winqt-sdk bash scripts/windows-qt-sdk.sh)
  # An older build/winqt was configured from tests/windows alone.
  if [[ -f build/winqt/CMakeCache.txt ]] &&
    ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$root" build/winqt/CMakeCache.txt; then
    rm -rf build/winqt
  fi
  same_compiler build/winqt "$win_compiler"
  # The Qt-free libraries are build/win's compile, brought up to date here unless this run has
  # just built that tree: the same compiler, toolchain and flags, which build/winqt's configure
  # checks (it stops when they differ).
  ((win_built)) || build_win win-libs
  stage winqt build_tree build/winqt "${native_flags[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$sdk/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$win_toolchain" \
    -DHALVO_WITH_MODULE=ON -DHALVO_BUILD_BENCHMARKS=OFF \
    -DHALVO_SETUP_PACKER="$root/build/linux/out/halvo_setup_pack" \
    -DHALVO_WIN_LIBS="$root/build/win/halvo_win_libs.cmake"
}

for tree in "${trees[@]}"; do
  "build_$tree"
done
