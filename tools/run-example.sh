#!/usr/bin/env bash
# Installs what is missing, builds the native service and runs it in the
# foreground on examples/first-minute.conf, its log on the terminal, until
# Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native --target halvo
exec build/native/halvo srv "-c$PWD/examples/first-minute.conf" -l/dev/stdout
