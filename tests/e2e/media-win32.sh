#!/usr/bin/env bash
# The Windows build's media commands on an optical drive under Wine: a Wine
# prefix of its own types drive X: as cdrom and maps it to a folder (never a
# device), restarts its session so that the type takes effect, and runs the
# unit test that needs such a drive. Its eject and load requests must fail.
halvo_exe=$1
. "$(dirname "$0")/lib.sh"
tests_exe=$(dirname "$halvo_exe")/halvo_tests.exe
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

cleanup_hooks+=("wineserver -k 2>/dev/null; wineserver -w 2>/dev/null")
wine wineboot -i >/dev/null 2>&1
wine reg add 'HKLM\Software\Wine\Drives' /v 'x:' /t REG_SZ /d cdrom /f >/dev/null 2>&1
mkdir -p "$scratch/disc"
ln -sfn "$scratch/disc" "$WINEPREFIX/dosdevices/x:"
# Drive types are read when a session starts.
wineserver -k
wineserver -w
wineserver -p
# The session's own services keep the streams of its first program.
wine cmd /c exit </dev/null >/dev/null 2>&1

TOVRIN_WINE_CDROM=x wine "$tests_exe" --gtest_filter='Win32Media.*' </dev/null >"$scratch/out" 2>&1
code=$?
check "cdrom drive: the media tests pass" test "$code" = 0
check "cdrom drive: the optical drive test ran" grep -q 'OK \] Win32Media.WineCdromRefusesTheTrayRequests' "$scratch/out"
[ "$failed" -eq 0 ] || tr -d '\r' <"$scratch/out"
finish
