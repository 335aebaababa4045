# Starts Xvfb on the first free display and exports DISPLAY; its process id is
# appended to the caller's `pids` array so the caller's cleanup ends it.
qx_start_xvfb() {
  local display="" n
  for n in $(seq 97 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    display=":$n"
    break
  done
  Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY="$display"
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
  done
}
