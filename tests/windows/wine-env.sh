# Sourced by the scripts that run a Windows program under Wine in a prefix of their own.
#
#   wine_env <shared prefix> <own prefix>
#     exports WINEPREFIX, WINEDEBUG (quiet unless set), WINEDLLOVERRIDES (no Mono or Gecko
#     prompts, no menu entries written to the desktop) and the shared prefix's own font list
#     (scripts/wine-prefix.sh: no font Wine cannot read); sets $wine and $wineserver.
#   start_openbox <folder>
#     starts openbox on $DISPLAY with the tests' settings (tests/support/openbox-rc.xml, shared
#     with the Linux tests' window manager), its log in <folder>/openbox.log; sets $manager and returns once it manages the
#     display, or returns 1.

wine_env() {
  local shared=$1
  export WINEPREFIX=$2 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  [[ -f "$shared/halvo-fonts.conf" ]] && export FONTCONFIG_FILE="$shared/halvo-fonts.conf"
  wine=/usr/lib/wine/wine64
  [[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
}

start_openbox() {
  local dir=$1 i
  mkdir -p "$dir"
  openbox --sm-disable --config-file "$(dirname "${BASH_SOURCE[0]}")/../support/openbox-rc.xml" >"$dir/openbox.log" 2>&1 &
  manager=$!
  for ((i = 0; i < 100; i++)); do
    timeout 20 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$manager" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
