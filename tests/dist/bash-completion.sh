#!/usr/bin/env bash
# The bash completion of halvo: sourced into a bash, its function is called
# with the words as bash hands them over (COMP_WORDS, COMP_CWORD; "=" is a
# word of its own, as bash cuts at it) and must offer the verbs, the options
# of srv, install and check, and file names behind -c, -l and --conf-file=.
# Usage: bash-completion.sh SOURCE_DIR
src=$1
. "$src/tests/e2e/lib.sh"

mkdir -p "$scratch/confs"
touch "$scratch/confs/halvo.conf" "$scratch/confs/halvo.log" "$scratch/confs/other.conf"

# complete WORD...: the replies, sorted, one a line; the last word is the
# one being completed.
complete_words() {
  bash --norc --noprofile -c '
    . "$1/packaging/bash-completion/halvo"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    _halvo halvo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$src" "$@"
}

# expect "WORDS" "REPLIES": the words split at blanks (a blank at the end:
# an empty word is being completed), the replies at "|".
expect() {
  local -a words
  local want got
  read -ra words <<<"$1"
  [[ $1 == *" " ]] && words+=("")
  want=$(tr '|' '\n' <<<"$2" | sort)
  got=$(complete_words "${words[@]}")
  [[ "$got" == "$want" ]] && return 0
  echo "  halvo completes '$1' to:"
  echo "$got" | sed 's/^/    /'
  return 1
}

d="$scratch/confs"
check "halvo ch<TAB> gives check" expect "halvo ch" "check"
check "halvo <TAB> gives every verb" expect "halvo " "srv|install|uninstall|remove|start|stop|restart|hup|reload|check|import|status|history|help"
check "halvo re<TAB> gives reload, remove and restart" expect "halvo re" "reload|remove|restart"
check "halvo srv -<TAB> gives the path options" expect "halvo srv -" "-c|--conf-file=|-l|--log-file=|-r|--runs-file="
check "the verb in any case: halvo INSTALL --<TAB>" expect "halvo INSTALL --" "--conf-file=|--log-file=|--runs-file="
check "halvo check -<TAB> gives the options of check" \
  expect "halvo check -" "-c|--conf-file=|--steps|--next=|--from=|--wake=|--format=gnu|--format=log|--strict"
check "halvo check --format=<TAB> gives gnu and log" expect "halvo check --format = " "gnu|log"
check "halvo check --format=g<TAB> gives gnu" expect "halvo check --format = g" "gnu"
check "a file name behind -c, in the same word" expect "halvo srv -c$d/h" "-c$d/halvo.conf|-c$d/halvo.log"
check "a file name behind -l" expect "halvo install -c$d/halvo.conf -l$d/o" "-l$d/other.conf"
check "a file name behind --conf-file=" expect "halvo check --conf-file = $d/o" "$d/other.conf"
check "halvo im<TAB> gives import" expect "halvo im" "import"
check "halvo import -<TAB> gives --system" expect "halvo import -" "--system"
check "a crontab's file name after import" expect "halvo import --system $d/o" "$d/other.conf"
check "halvo stop -<TAB> offers nothing: stop takes no option" expect "halvo stop -" ""
check "halvo srv -c$d/halvo.conf --<TAB> still offers the options" \
  expect "halvo srv -c$d/halvo.conf --" "--conf-file=|--log-file=|--runs-file="
check "halvo status -<TAB> gives the options of status" expect "halvo status -" "-c|--conf-file=|-r|--runs-file=|--failed|--json"
check "halvo reload -<TAB> gives the options of reload" expect "halvo reload -" "-c|--conf-file=|--force"
check "halvo history -<TAB> gives the options of history" \
  expect "halvo history -" "-r|--runs-file=|--task=|--job=|--last=|--failed|--output|--json"
check "a file name behind -r" expect "halvo history -r$d/halvo.c" "-r$d/halvo.conf"
check "a file name behind --runs-file=" expect "halvo install --runs-file = $d/o" "$d/other.conf"

finish
