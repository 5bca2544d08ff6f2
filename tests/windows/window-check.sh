# Sourced by the Windows smoke scripts. The first screen of the real app module is a line of
# text centred on a plain background: grabs the window until text ink shows in its middle.
#
#   check_first_screen <window id> <screenshot.png>
# On failure returns 1 with the reason in $first_screen_error; the last grab stays as the file.
check_first_screen() {
  local window=$1 shot=$2 ink=0 corner i
  first_screen_error=""
  for ((i = 0; i < 60; i++)); do
    sleep 0.5
    import -window "$window" "$shot" 2>/dev/null || continue
    ink=$(convert "$shot" -gravity center -crop 40%x20%+0+0 +repage -colorspace Gray \
      -threshold 50% -format '%[fx:1-mean]' info:)
    awk -v v="$ink" 'BEGIN { exit !(v > 0.002) }' && break
  done
  if ! awk -v v="$ink" 'BEGIN { exit !(v > 0.002) }'; then
    first_screen_error="the first screen shows no text in the middle (ink $ink, $shot)"
    return 1
  fi
  corner=$(convert "$shot" -crop 30%x30%+0+0 +repage -colorspace Gray -threshold 50% \
    -format '%[fx:1-mean]' info:)
  if ! awk -v v="$corner" 'BEGIN { exit !(v < 0.001) }'; then
    first_screen_error="the first screen is not a plain background around the text ($shot)"
    return 1
  fi
}
