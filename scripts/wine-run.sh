#!/usr/bin/env bash
# Runs a Windows executable under Wine with the build tree's own prefix and quiet logging.
# Without a DISPLAY it draws on the prefix's shared Xvfb display (see wine-prefix.sh), or,
# for a prefix that has none, on a private one.
set -u
exe=$1; shift
if [[ -z "${WINEPREFIX:-}" ]]; then
  WINEPREFIX="$(cd "$(dirname "$exe")/.." && pwd)/wineprefix"
fi
export WINEPREFIX
# The prefix's own font list (see wine-prefix.sh): Wine must not meet fonts it cannot read.
if [[ -f "$WINEPREFIX/halvo-fonts.conf" ]]; then
  export FONTCONFIG_FILE="$WINEPREFIX/halvo-fonts.conf"
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers in a test prefix, and no menu entries or icons written into the
# real home for the shortcuts the installer makes (winemenubuilder).
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
if [[ -z "${DISPLAY:-}" ]]; then
  if [[ -f "$WINEPREFIX.display" ]]; then
    read -r display pid <"$WINEPREFIX.display" || true
    if [[ -n "${pid:-}" ]] && kill -0 "$pid" 2>/dev/null; then
      export DISPLAY=$display
    fi
  fi
  if [[ -z "${DISPLAY:-}" ]]; then
    exec "$(dirname "$0")/with-xvfb.sh" "$wine" "$exe" "$@"
  fi
fi
exec "$wine" "$exe" "$@"
