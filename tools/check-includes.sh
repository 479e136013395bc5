#!/usr/bin/env bash
# Checks that every include in src/ points down: a file includes only from
# its own folder or a folder below it. This is the one place where the order
# of the folders is written, from the bottom up. Inside commands/ the
# command groups are peers, and the binding of keywords to handlers at the
# top of commands/ sits above them: a group's own code never includes it
# (its tests may, to run a task as the service would). Prints each include
# that points up and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

order="base log history config sched exec commands service front"

git ls-files -- 'src/*.h' 'src/*.cc' | xargs grep -Hn '^#include "' | awk -v order="$order" '
  BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
  {
    split($0, where, ":"); file = where[1]; line = where[2]
    included = $0; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
    split(file, from, "/"); split(included, to, "/")
    if (!(from[2] in rank)) { print file ": folder " from[2] " is not in the order"; bad = 1; next }
    if (!(to[1] in rank)) next  # a file beside the includer, or not ours
    if (rank[to[1]] > rank[from[2]]) {
      print file ":" line ": " from[2] "/ includes " included " from above"; bad = 1
    }
    # commands/GROUP/NAME (not a test) including commands/NAME.h, the binding.
    if (from[2] == "commands" && to[1] == "commands" && from[4] != "" && to[3] == "" &&
        file !~ /_test(-[a-z0-9]+)?\.cc$|_testing(-[a-z0-9]+)?\.(cc|h)$/) {
      print file ":" line ": a command group includes " included ", which binds the groups"; bad = 1
    }
  }
  END { exit bad }'
