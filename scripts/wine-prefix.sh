#!/usr/bin/env bash
# Makes (once) the Wine prefix that the Windows tests share, and starts the one Xvfb display
# that every Wine program in that prefix draws on.
#
#   wine-prefix.sh <prefix>          make the prefix (once), start the display (once)
#   wine-prefix.sh --stop <prefix>   end the prefix's Wine processes and its display
#
# One display per prefix matters: Wine's desktop process belongs to the prefix's wineserver
# and stays on the display it first saw, so tests with private displays that come and go
# would leave later windows on a dead display.
set -eu
stop=0
if [[ "$1" == --stop ]]; then
  stop=1
  shift
fi
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
display_file="$prefix.display"

stop_display() {
  if [[ -f "$display_file" ]]; then
    read -r _ pid <"$display_file" || true
    [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null || true
    rm -f "$display_file"
  fi
}

if ((stop)); then
  "$wineserver" -k 2>/dev/null || true
  stop_display
  exit 0
fi

# The fonts a Windows machine has for our purpose, in every prefix made or reused here
# (docs/windows-build.md, "Fonts in the Wine prefix"):
# - Debian's Wine leaves the prefix's Fonts folder empty: Wine's own fonts (Tahoma and the other
#   replacements) and one CJK font go in, so Latin and Chinese text draw instead of boxes.
# - Wine also sees the host's fonts through fontconfig, but it cannot read a colour font made of
#   embedded bitmaps (Noto Color Emoji): shaping that reaches one reads through a bad pointer in
#   the program. Wine's programs get a fontconfig file of their own (halvo-fonts.conf in the
#   prefix, which wine-run.sh hands on) that lists the host's font folders without such fonts.
# - Windows' emoji fonts are Segoe UI Emoji and Segoe UI Symbol: the prefix has outline fonts
#   under those names, Unifont Upper (every emoji beyond the first plane) and Symbola (the
#   symbols and emoji of the first plane), which scripts/deps.sh unpacks.
# - Windows' message font, which Qt takes for the application font, is Segoe UI. Wine's is
#   Tahoma, and Wine's own Tahoma is built from pixel squares: below its design size the stems of
#   Latin letters drop out ("support@halvo.space" came out as "suɔɔort@ɒa vo"). The prefix's
#   message font is Segoe UI, 9 pt, as on Windows, and Segoe UI is Noto Sans CJK SC, an outline
#   font with Latin letters of the same build.
# - The notification area's balloons are drawn with the status font, the title in bold. Wine's
#   status font is "MS Shell Dlg" (Tahoma), whose bold face the font link below does not reach:
#   the title "检查更新" came out as boxes, and the text's closing "）" was cut. Windows' status
#   font is Segoe UI 9 pt too; the prefix's is, so title and text are one outline font.
# - Windows links its menu and message-box font to its CJK fonts; Wine's links name Windows'
#   own CJK fonts, which the prefix lacks: Tahoma (the face behind "MS Shell Dlg", the menu's
#   and message boxes' font) links to the prefix's CJK font first.
# Not fonts, but written in the same registry step: a program of the prefix that meets an
# unhandled exception gets Wine's debugger without its crash dialog (AeDebug, ShowCrashDialog 0),
# which then appends the exception, the registers, the faulting thread's backtrace and the
# modules to C:\windows\temp\halvo-winedbg.txt and ends the program. The dialog would hold a
# crashed test until its time limit and show nothing in its log. The report goes to a file: the
# debugger is a console program, and started for a program of the Windows subsystem it gets a
# console of its own, not the program's output (a full path each, or cmd finds neither). The
# tests that start the real program print it with the frames named (tests/windows/desk-run.sh).
fonts_conf="$prefix/halvo-fonts.conf"
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
emoji_fonts=(/usr/local/share/halvo/wine-fonts/unifont_upper.otf /usr/local/share/halvo/wine-fonts/Symbola_hint.ttf)
link_fonts() {
  local fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  if [[ -d /usr/share/wine/fonts ]]; then
    ln -sf /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
  fi
  [[ -f $cjk_font ]] && ln -sf "$cjk_font" "$fonts/"
  for f in "${emoji_fonts[@]}"; do
    [[ -f $f ]] && ln -sf "$f" "$fonts/"
  done
  return 0
}
write_fonts_conf() {
  mkdir -p "$prefix"
  # A folder with a bitmap-only colour font is left out whole: Wine reads fontconfig's folders,
  # not its font list, so a rule that rejects single files would not reach it.
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">'
    echo '<fontconfig>'
    fc-list -f '%{file}|%{color}|%{outline}\n' 2>/dev/null | awk -F'|' '
      { n = split($1, part, "/"); dir = substr($1, 1, length($1) - length(part[n]) - 1)
        seen[dir] = 1; if ($2 == "True" && $3 == "False") bad[dir] = 1 }
      END { for (d in seen) if (!(d in bad)) printf "  <dir>%s</dir>\n", d }' | sort
    echo '  <cachedir>/var/cache/fontconfig</cachedir>'
    echo '  <cachedir prefix="xdg">fontconfig</cachedir>'
    echo '</fontconfig>'
  } >"$fonts_conf.new"
  mv "$fonts_conf.new" "$fonts_conf"
}
fonts_registry_version=6
# Windows' message font (the one Qt takes for the application font) and status font (the
# balloons'): Segoe UI, 9 pt (a LOGFONTW: height -12, weight 400, DEFAULT_CHARSET, the face name
# in UTF-16).
message_font=f4ffffff000000000000000000000000900100000000000100000000
message_font+=5300650067006f006500200055004900$(printf '0%.0s' {1..96})
fonts_registry() {
  [[ "$(cat "$prefix/.halvo-fonts" 2>/dev/null)" == "$fonts_registry_version" ]] && return 0
  "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v MessageFont /t REG_BINARY /d "$message_font" \
    /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v StatusFont /t REG_BINARY /d "$message_font" \
      /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'Noto Sans CJK SC' /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI Emoji' /d 'Unifont Upper' /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI Symbol' /d Symbola /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
      /t REG_MULTI_SZ /d 'WQY-MICROHEI.TTC,WenQuanYi Micro Hei\0MSGOTHIC.TTC,MS UI Gothic\0SIMSUN.TTC,SimSun' \
      /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
      /d 'C:\windows\system32\cmd.exe /c C:\windows\system32\winedbg.exe --auto %ld %ld >>C:\windows\temp\halvo-winedbg.txt' \
      /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1 &&
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 &&
    echo "$fonts_registry_version" >"$prefix/.halvo-fonts"
}

write_fonts_conf
export FONTCONFIG_FILE=$fonts_conf
if [[ ! -f "$prefix/system.reg" ]]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w || true
  test -f "$prefix/system.reg"
fi
link_fonts
fonts_registry
# Wine links the profile's Desktop, Documents, Music, ... to the real home's folders: the
# installer's tests would leave menu entries and icons there. Plain folders inside the prefix
# keep every test's traces in the build tree.
for d in "$prefix"/drive_c/users/*/*; do
  if [[ -L "$d" ]]; then
    rm -f "$d"
    mkdir -p "$d"
  fi
done

# The display: reuse a live one, else start a new one detached from this script.
if [[ -f "$display_file" ]]; then
  read -r display pid <"$display_file" || true
  if [[ -n "${pid:-}" ]] && kill -0 "$pid" 2>/dev/null; then
    exit 0
  fi
  rm -f "$display_file"
fi
# A wineserver left from before would keep its desktop on an old display.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
fifo=$(mktemp -u /tmp/halvo-winexvfb.XXXXXX)
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 "${HALVO_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset \
  3>"$fifo" </dev/null >/dev/null 2>&1 &
pid=$!
display=""
read -r -t 20 display <"$fifo" || true
rm -f "$fifo"
if [[ -z "$display" ]]; then
  kill "$pid" 2>/dev/null || true
  echo "wine-prefix: Xvfb did not start" >&2
  exit 1
fi
echo ":$display $pid" >"$display_file"

# The prefix's wineserver and its system processes (services, plug and play, ...) start here,
# detached from every test's output, and live until --stop. Started by a test instead, they
# would inherit that test's output, and ctest, which reads a test's output to its end, would
# wait for them: until the last program of the prefix ended, minutes later behind the windowed
# tests.
setsid "$wineserver" -p </dev/null >/dev/null 2>&1 || true
DISPLAY=":$display" setsid "$wine" wineboot </dev/null >/dev/null 2>&1 || true
