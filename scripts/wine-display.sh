# Sourced by the scripts that run Windows programs under Wine on a private virtual display.
#
# start_virtual_display SIZE WHO: Xvfb picks a free display number and writes it to the descriptor
# given once it is ready; DISPLAY is set to it and xvfb_pid names the server for the caller's clean-up.
# SIZE is the screen, for example 1280x1024x24; WHO names the caller in the error message.
start_virtual_display() {
  local size="$1" who="$2" display_file number
  display_file="$(mktemp)"
  Xvfb -displayfd 5 -screen 0 "$size" -nolisten tcp 5>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  number="$(tr -dc 0-9 <"$display_file")"
  rm -f "$display_file"
  [ -n "$number" ] || { echo "$who: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
}
