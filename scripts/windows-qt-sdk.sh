#!/usr/bin/env bash
# Produces (once) a Windows Qt 6 SDK cross-built with mingw-w64 from Debian's own source
# packages, and prints its path on stdout. The SDK holds Qt Base (the product needs nothing else
# on Windows: its coroutines are our own and its secrets go to the credential store directly)
# and lives outside any build tree, so every checkout and CI run on the machine shares it:
#
#   ${HALVO_WINQT_CACHE:-/var/cache/halvo}/winqt-<key>
#
# The key names the Debian versions of qt6-base, of the mingw compiler and (when it compiles)
# of clang, and a hash of the recipe (this script and the toolchain file): any change there
# builds a new SDK; everything else reuses the cached one in well under a second.
#
# Apps use it with
#   -DCMAKE_TOOLCHAIN_FILE=<sdk>/lib/cmake/Qt6/qt.toolchain.cmake
#   -DQT_CHAINLOAD_TOOLCHAIN_FILE=<tree>/cmake/toolchain-mingw64-clang.cmake
# (toolchain-mingw64.cmake for a GCC build): both compilers use mingw-w64's headers and C++
# runtime.
# Host tools (moc, rcc, uic) come from Debian's Linux Qt, whose version must match.
#
# Environment: HALVO_WINQT_CACHE (cache folder), HALVO_JOBS (parallel jobs),
# HALVO_WINQT_KEEP_WORK=1 (keep sources and build folders for debugging),
# HALVO_WINQT_COMPILER=clang|gcc (default: clang when clang 14 is installed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
script="$root/scripts/$(basename "$0")"
# clang 14 builds it when present (as it does the product's Windows trees): far less CPU time
# than mingw-w64's GCC, against the same headers and C++ runtime. HALVO_WINQT_COMPILER=gcc
# takes GCC.
compiler=${HALVO_WINQT_COMPILER:-}
if [[ -z "$compiler" ]]; then
  compiler=gcc
  command -v clang++-14 >/dev/null && command -v clang-14 >/dev/null && compiler=clang
fi
case $compiler in
  clang) toolchain="$root/cmake/toolchain-mingw64-clang.cmake" xplatform=win32-clang-g++ ;;
  gcc) toolchain="$root/cmake/toolchain-mingw64.cmake" xplatform=win32-g++ ;;
  *) echo "windows-qt-sdk: HALVO_WINQT_COMPILER must be clang or gcc" >&2; exit 2 ;;
esac
jobs=${HALVO_JOBS:-$(nproc)}

log() { echo "windows-qt-sdk: $*" >&2; }
die() {
  log "error: $*"
  exit 1
}

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# Host Qt and compiler must be present before the key can be computed.
required=(qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
  gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev cmake ninja-build)
missing=()
for p in "${required[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}" >&2
fi

# Source versions equal to the installed Linux packages: moc and rcc must match the Windows
# libraries, and both builds of the product then use the same library versions.
src_version() { dpkg-query -W -f='${source:Version}' "$1"; }
qt_version=$(src_version qt6-base-dev)
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)
[[ $compiler == gcc ]] || mingw_version+="-clang$(dpkg-query -W -f='${Version}' clang-14)"

# Debian's source index for the archive already configured: the same URIs and suites, deb-src.
enable_deb_src() {
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/halvo-deb-src.sources
  log "enabling Debian source packages in $list"
  local entries
  entries=$(awk '
    BEGIN { RS = ""; ORS = "\n\n" }
    /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
      out = ""
      n = split($0, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] ~ /^#/) continue
        if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
        out = out lines[i] "\n"
      }
      printf "%s\n", out
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [[ -z "$entries" && -f /etc/apt/sources.list ]]; then
    entries=$(sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list)
    list=/etc/apt/sources.list.d/halvo-deb-src.list
  fi
  [[ -n "$entries" ]] || die "no Debian archive configured in /etc/apt to take sources from"
  {
    echo "# Source packages for the Windows Qt SDK build (scripts/windows-qt-sdk.sh)."
    echo
    echo "$entries"
  } | "${sudo_cmd[@]}" tee "$list" >/dev/null
  "${sudo_cmd[@]}" apt-get update -q >&2
  apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base' ||
    die "apt-get update did not bring the source index for qt6-base"
}

pick_cache_root() {
  if [[ -n "${HALVO_WINQT_CACHE:-}" ]]; then
    echo "$HALVO_WINQT_CACHE"
  elif mkdir -p /var/cache/halvo 2>/dev/null && [[ -w /var/cache/halvo ]]; then
    echo /var/cache/halvo
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/halvo"
  fi
}

cache_root=$(pick_cache_root)
mkdir -p "$cache_root"
cache_root=$(cd "$cache_root" && pwd)

# Qt Base's configure options; the recipe hash below covers them with this script.
#
# Third-party code is Qt's bundled copy, TLS is Windows' own (Schannel). Tablet input needs
# wintab and SQL needs sqlite: neither is in Debian's dfsg source.
#
# What the product does not use on Windows is left out: Qt Xml, FreeType (the windows platform
# plug-in draws text with DirectWrite or GDI; FreeType fed only the offscreen plug-in, which no
# Windows test uses), the Direct2D platform plug-in (a second build of the windows plug-in;
# Direct2D itself stays on, as the DirectWrite font database is only built with it), TUIO
# touch, DTLS and DNS lookups, PDF, ODF and Markdown writing, the undo framework, the extra
# calendars, shared memory, and the widgets and dialogs no page shows (the Vista style includes
# the input dialog's header, so that one stays). The features the product does use are asked
# for by name, so configure stops at once should one of them lose a precondition.
qt_options=(
  -xplatform "$xplatform" -qt-host-path /usr -release -shared -nomake tests -nomake examples
  -qt-zlib -qt-libpng -qt-libjpeg -qt-harfbuzz -qt-pcre -qt-doubleconversion -no-freetype
  -no-opengl -no-dbus -no-icu -schannel -no-openssl
  -no-feature-sql -no-feature-testlib -no-feature-printsupport -no-feature-concurrent
  -no-feature-tabletevent -no-feature-androiddeployqt -no-feature-vulkan
  -no-feature-xml -no-feature-direct2d1_1 -no-feature-tuiotouch
  -no-feature-dtls -no-feature-dnslookup
  -no-feature-pdf -no-feature-textodfwriter -no-feature-textmarkdownwriter
  -no-feature-undocommand -no-feature-undostack -no-feature-undogroup -no-feature-undoview
  -no-feature-jalalicalendar -no-feature-islamiccivilcalendar
  -no-feature-sharedmemory -no-feature-systemsemaphore
  -no-feature-colordialog -no-feature-fontdialog -no-feature-fontcombobox
  -no-feature-errormessage -no-feature-wizard -no-feature-mdiarea
  -no-feature-dockwidget -no-feature-toolbox -no-feature-lcdnumber -no-feature-dial
  -no-feature-splashscreen -no-feature-columnview -no-feature-datawidgetmapper
  -no-feature-keysequenceedit -no-feature-commandlinkbutton -no-feature-syntaxhighlighter
  -no-feature-tablewidget -no-feature-treewidget -no-feature-listwidget
  -feature-filedialog -feature-systemtrayicon -feature-graphicseffect -feature-textedit
  -feature-calendarwidget -feature-datetimeedit -feature-inputdialog
  -feature-textmarkdownreader -feature-style-windowsvista -feature-style-stylesheet
  -feature-desktopservices -feature-localserver -feature-networkdiskcache -feature-direct2d
  -feature-directwrite -feature-gif -feature-jpeg -feature-ico -feature-timezone
)

# The recipe hash covers what decides the SDK's content besides the two named versions.
recipe_hash() {
  {
    sha256sum "$script" "$toolchain" | awk '{print $1}'
  } | sha256sum | cut -c1-12
}

sdk_for_key() {
  local safe_qt=${qt_version//[^A-Za-z0-9.]/_} safe_gcc=${mingw_version//[^A-Za-z0-9.]/_}
  echo "$cache_root/winqt-qt${safe_qt}-mingw${safe_gcc}-$(recipe_hash)"
}

# The SDK is complete when this manifest exists.
manifest_name=.halvo-sdk-complete

sdk=$(sdk_for_key)
if [[ -f "$sdk/$manifest_name" ]]; then
  echo "$sdk"
  exit 0
fi

enable_deb_src
# One build at a time per cache; a second caller waits and then reuses the result.
exec 9>"$cache_root/.winqt.lock"
log "waiting for the cache lock" && flock 9
if [[ -f "$sdk/$manifest_name" ]]; then
  echo "$sdk"
  exit 0
fi

work="$cache_root/.work-$(basename "$sdk")"
# Under the lock any work folder is a leftover of a run that failed or was stopped.
rm -rf "$cache_root"/.work-*
mkdir -p "$work/src" "$work/state"
logfile="$work/build.log"
log "building $sdk (log: $logfile)"
started=$SECONDS

# Runs a step with its output in the log; on failure the log's end goes to stderr.
step() {
  local name=$1
  shift
  local t0=$SECONDS
  log "$name"
  if ! "$@" >>"$logfile" 2>&1; then
    tail -n 60 "$logfile" >&2
    die "$name failed (full log: $logfile)"
  fi
  log "$name: $((SECONDS - t0)) s"
  echo "$name: $((SECONDS - t0)) s" >>"$work/timings"
}

fetch() {
  local pkg=$1 version=$2
  (cd "$work/src" && apt-get source -q "$pkg=$version")
}

srcdir() {
  local d
  d=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1)
  [[ -n "$d" ]] || die "unpacked source of $1 not found"
  echo "$d"
}

# Each library's state file in the SDK says "built <version>" or "unavailable <version>: why".
state_file() { echo "$sdk/share/halvo/$1.state"; }
is_built() { grep -q '^built ' "$(state_file "$1")" 2>/dev/null; }

if ! is_built qt6-base; then
  rm -rf "$sdk"
  mkdir -p "$sdk/share/halvo"
  # The SDK carries its own copy of the toolchain so that it does not depend on this checkout.
  # Builds inside the SDK run nothing under Wine, hence no emulator.
  {
    cat "$toolchain"
    echo
    echo "# Copy used to build this SDK: nothing runs under Wine while it builds."
    echo "unset(CMAKE_CROSSCOMPILING_EMULATOR)"
  } >"$sdk/share/halvo/toolchain-mingw64.cmake"
fi
sdk_toolchain="$sdk/share/halvo/toolchain-mingw64.cmake"
qt_toolchain="$sdk/lib/cmake/Qt6/qt.toolchain.cmake"

qt_configure() (
  mkdir -p "$work/build/qt6-base"
  cd "$work/build/qt6-base"
  "$(srcdir qt6-base)/configure" -prefix "$sdk" "${qt_options[@]}" \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$sdk_toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)

configure_qt6-base() { qt_configure; }

build_lib() {
  local name=$1 version=$2
  if is_built "$name"; then
    return 0
  fi
  log "fetch $name $version"
  if ! fetch "$name" "$version" >>"$work/fetch-$name.log" 2>&1; then
    cat "$work/fetch-$name.log" >>"$logfile"
    die "fetch $name $version: $(grep -m1 '^E: ' "$work/fetch-$name.log" || echo "apt-get source failed")"
  fi
  step "configure $name" "configure_$name"
  step "build $name" cmake --build "$work/build/$name" -j "$jobs"
  step "install $name" cmake --install "$work/build/$name"
  echo "built $version" >"$(state_file "$name")"
}

build_lib qt6-base "$qt_version"
[[ -f "$qt_toolchain" ]] || die "qt6-base installed no $qt_toolchain"

{
  echo "mingw $mingw_version"
  echo "qt6-base $(cat "$(state_file qt6-base)")"
  echo "last run $(date -u +%Y-%m-%dT%H:%M:%SZ), $((SECONDS - started)) s with -j$jobs"
  cat "$work/timings" 2>/dev/null || true
} >"$sdk/$manifest_name.tmp"
mv "$sdk/$manifest_name.tmp" "$sdk/$manifest_name"

if [[ "${HALVO_WINQT_KEEP_WORK:-0}" != 1 ]]; then
  rm -rf "$work"
fi
log "done in $((SECONDS - started)) s: $(du -sh "$sdk" | cut -f1)"
sed 's/^/windows-qt-sdk:   /' "$sdk/$manifest_name" >&2
echo "$sdk"
