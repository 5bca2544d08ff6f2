#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Only Debian's own archive is used; nothing is downloaded from elsewhere.
set -euo pipefail

packages=(
  # toolchains and build tools
  build-essential cmake ninja-build pkg-config
  # clang with libFuzzer and the sanitizer runtimes: the fuzz targets (build/fuzz)
  clang-14 libclang-rt-14-dev
  # lld: links the native programs (the many test programs above all) much faster
  lld
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  # libraries
  qt6-base-dev qt6-base-dev-tools qtkeychain-qt6-dev
  libx11-dev libxcb1-dev libxss-dev libxfixes-dev libxtst-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
  # the update reader: zlib (statically in the Windows build) and libcrypto's SHA-256
  zlib1g-dev libssl-dev libz-mingw-w64-dev
  # the local stand-in of the service (tools/standin_service)
  libsqlite3-dev
  # running and testing (python3: the source checks in scripts/)
  python3 xvfb xauth wine64 wine imagemagick xdotool
  # a small window manager for the runs that need one (the ball's drag is a system move), and
  # another program's window and the root's properties for the Windows run under it (x11-utils:
  # xmessage, xprop)
  openbox x11-utils
  fonts-noto-cjk fonts-noto-color-emoji
  # Windows programs under Wine: Wine's own fonts and a CJK font for the prefix (its emoji fonts
  # are unpacked below)
  fonts-wine fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "deps: all packages present"
fi

# The Wine prefix's emoji fonts (scripts/wine-prefix.sh): Unifont Upper and Symbola, outline fonts
# that Wine reads. Unpacked from Debian's packages into a folder of their own instead of being
# installed: in the host's font folders they would come before Noto Color Emoji in fontconfig's
# fallback for emoji, and the Linux build would draw its emoji with them.
wine_fonts=/usr/local/share/halvo/wine-fonts
if [[ ! -f $wine_fonts/unifont_upper.otf || ! -f $wine_fonts/Symbola_hint.ttf ]]; then
  echo "deps: unpacking the Wine prefix's emoji fonts into $wine_fonts"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  unpack=$(mktemp -d)
  # apt-get download needs the package lists, which a machine with every package above may lack.
  (cd "$unpack" && apt-get download -q fonts-unifont fonts-symbola) ||
    { "${sudo_cmd[@]}" apt-get update -q && (cd "$unpack" && apt-get download -q fonts-unifont fonts-symbola); }
  for deb in "$unpack"/*.deb; do dpkg-deb -x "$deb" "$unpack/files"; done
  "${sudo_cmd[@]}" mkdir -p "$wine_fonts"
  "${sudo_cmd[@]}" cp "$unpack/files/usr/share/fonts/opentype/unifont/unifont_upper.otf" \
    "$unpack/files/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf" "$wine_fonts/"
  rm -rf "$unpack"
fi
