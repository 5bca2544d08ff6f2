# Sourced by the scripts that run the real Windows program under Wine against the native
# stand-in of the service. The sourcing script defines fail (message, then exit 1) and sets
# $work (a folder of its own) and $WINEPREFIX; these set $server, $desk and $window.
#
#   start_standin <stand-in program>   sets $address, $email, $password and $moru_id
#   traces                             the root's trace lines, one per change of what it shows
#   wait_trace <prefix> <seconds>      until the last trace starts with <prefix>
#   requests_to <path>                 how many requests to <path> the stand-in logged
#   window_box                         WIDTH, HEIGHT, X and Y of $window
#   wait_window                        $window := the first window the program $desk shows
#   program_log_to <file>              the program started after this (its standard output
#                                      and error sent to "$program_log_file") writes its log there
#   program_log [lines]                the end of that log, for a failure message; when the
#                                      program ended, how (its exit status) and, after a crash,
#                                      Wine's report with the frames named
#   program_ended <what>               fail: the program ended while <what>, with how it ended

start_standin() {
  "$1" --port 0 --data "$work/standin.sqlite" --log "$work/requests.jsonl" >"$work/standin.out" 2>&1 &
  server=$!
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q '^standin: demo account' "$work/standin.out" && break
    kill -0 "$server" 2>/dev/null || fail "the stand-in did not start: $(cat "$work/standin.out")"
    sleep 0.1
  done
  address=$(sed -n 's/^standin: listening on \(http[^ ]*\).*/\1/p' "$work/standin.out" | head -n1)
  read -r email password < <(sed -n 's/^standin: demo account \([^ ]*\) \/ \([^ ]*\) .*/\1 \2/p' "$work/standin.out")
  moru_id=$(sed -n 's/^standin: demo account .*(user number \([0-9]*\)).*/\1/p' "$work/standin.out" | head -n1)
  [[ -n "$address" && -n "$email" && -n "$password" && -n "$moru_id" ]] ||
    fail "the stand-in gave no address or account"
}

traces() {
  cat "$WINEPREFIX"/drive_c/users/*/AppData/Local/HalvoSpace/desktop_crash.log 2>/dev/null |
    tr -d '\r' | grep -a -A1 '] root build' | grep -a '^agreed='
}
wait_trace() {
  local prefix=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    traces | tail -n1 | grep -q "^$prefix" && return 0
    kill -0 "$desk" 2>/dev/null || program_ended "waiting for \"$prefix\""
    sleep 0.1
  done
  return 1
}
requests_to() { grep -c "\"path\":\"$1\"" "$work/requests.jsonl" 2>/dev/null; }

# The program's own log: what the toolkit and the app module say (warnings, the app's mode log),
# on its standard error, which Wine gives a program of the Windows subsystem started from here.
# Without a console the toolkit sends it to the debugger channel instead (OutputDebugStringW,
# which Wine does not print) unless QT_FORCE_STDERR_LOGGING is set; and Wine hands a Windows
# program no variable of ours named QT_* (those are its programs' own Qt's) but WINEQT_<name>
# as QT_<name>. QT_FORCE_STDERR_LOGGING set here never reached the program.
program_log_to() {
  program_log_file=$1
  : >"$program_log_file"
  winedbg_report=""
  if [[ -n "${WINEPREFIX:-}" ]]; then
    winedbg_report=$WINEPREFIX/drive_c/windows/temp/halvo-winedbg.txt
    rm -f "$winedbg_report"
  fi
  export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES="halvo.desktop.mode.debug=true"
}
#
# A crash leaves two reports: the program's own entry in its crash log (an unhandled exception
# or abort(), with the faulting thread's frames; host/win32/crash_report.cpp), and Wine's
# debugger's in the prefix's C:\windows\temp\halvo-winedbg.txt (the prefix starts it without its
# dialog, scripts/wine-prefix.sh). map-backtrace.py names their frames from the build tree's unstripped
# binaries ($HALVO_WIN_SYMBOLS, else the program folder's sibling out/). A program that ends with
# no report says how by its exit status: the low byte of the exception's code after a crash (5
# for an access violation), 3 for the C runtime's abort(), 128 + the signal when Linux ended
# the process (137: killed, as Wine's debugger ends a program after its report, or the OOM
# killer; 134: an abort on Wine's own side).
program_log() {
  [[ -n "${program_log_file:-}" ]] || return 0
  # A step may fail on the program's absence before it noticed it (a grab of a window gone).
  if [[ -n "${desk:-}" ]] && ! kill -0 "$desk" 2>/dev/null; then
    wait "$desk" 2>/dev/null
    program_status=$?
    desk=""
  fi
  if [[ -n "${program_status:-}" ]]; then
    echo "--- the program ended with exit status $program_status$(status_meaning "$program_status")"
  fi
  echo "--- the program's log (its last ${1:-80} lines)"
  tail -n "${1:-80}" "$program_log_file" 2>/dev/null | tr -d '\r'
  local symbols=${HALVO_WIN_SYMBOLS:-}
  [[ -n "$symbols" || -z "${folder:-}" ]] || symbols=$(dirname "$folder")/out
  python3 "$(dirname "${BASH_SOURCE[0]}")/map-backtrace.py" "${symbols:-.}" ${winedbg_report:+"$winedbg_report"} \
    "${WINEPREFIX:-/nonexistent}"/drive_c/users/*/AppData/Local/HalvoSpace/desktop_crash.log 2>/dev/null
}
status_meaning() {
  case $1 in
    3) echo " (the C runtime's abort())" ;;
    5) echo " (an access violation: 0xC0000005)" ;;
    134) echo " (SIGABRT on Wine's side)" ;;
    137) echo " (SIGKILL: how Wine's debugger ends a crashed program, or the OOM killer)" ;;
    139) echo " (SIGSEGV on Wine's side)" ;;
  esac
}
program_ended() {
  fail "the program ended ($1)"
}

# Every X tool call is bounded: a stuck one fails the step instead of the whole test's time.
window_box() { eval "$(timeout 20 xdotool getwindowgeometry --shell "$window")"; }
wait_window() {
  local i
  window=""
  for ((i = 0; i < 900; i++)); do
    kill -0 "$desk" 2>/dev/null || program_ended "before it showed a window"
    window=$(timeout 20 xdotool search --onlyvisible --pid "$desk" 2>/dev/null | head -n 1)
    [[ -n "$window" ]] && return 0
    sleep 0.1
  done
  fail "the program showed no window within 90 s"
}
