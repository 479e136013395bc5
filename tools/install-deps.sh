#!/usr/bin/env bash
# Installs everything that building and testing tovrin needs on Debian 12.
# Safe to run again: when every package is present it asks apt nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev
  libsystemd-dev dbus python3-dbusmock
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  wine wine64
  procps util-linux
  mandoc groff-base man-db lintian dpkg-dev file
  libasound2-dev libasound2-plugins pulseaudio pulseaudio-utils
  libpam0g-dev libpam-modules
  clang libclang-rt-14-dev
  vim
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if (( ${#missing[@]} == 0 )); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
