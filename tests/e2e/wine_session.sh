# Sourced by the Windows end-to-end scripts after lib.sh: a fresh Wine prefix
# in the scratch folder and a session that lasts for the whole run.
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

wine wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p
cleanup_hooks+=("exec 7>&-; wineserver -k 2>/dev/null; wineserver -w 2>/dev/null")
# Wine ends the session, services included, when its last ordinary process
# ends: one cmd waiting on a pipe that stays open keeps it for the whole run.
mkfifo "$scratch/keep"
wine cmd <"$scratch/keep" >/dev/null 2>&1 &
exec 7>"$scratch/keep"
wine cmd /c exit >/dev/null 2>&1

# The executable under test in C:\tovrin of the prefix ($dir seen from here),
# with the test helper beside it as helper.exe when "helper" is given.
install_halvo_into_prefix() {
  dir=$WINEPREFIX/drive_c/tovrin
  mkdir -p "$dir"
  cp "$halvo_exe" "$dir/halvo.exe"
  if [ "${1-}" = helper ]; then cp "$(dirname "$halvo_exe")/halvo_test_helper.exe" "$dir/helper.exe"; fi
}
halvo() { wine 'C:\tovrin\halvo.exe' "$@"; }

# Stops the service through the service manager, waits up to 15 s for its
# log $1 (read with the script's read_log) to end with "Stopped.", and
# removes the service.
stop_and_remove_service() {
  local i
  halvo stop >/dev/null 2>&1
  for ((i = 0; i < 150; i++)); do
    read_log "$1" | grep -q " - Stopped\.$" && break
    sleep 0.1
  done
  halvo remove >/dev/null 2>&1
}
