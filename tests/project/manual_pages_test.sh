#!/usr/bin/env bash
# The manual pages: groff formats them without a warning, man reads them, and
# each names every option that its program's help offers.
# Arguments: pairs of a manual page and the program's help commands, e.g.
#   man/zebrant.1 "build/cli/zebrant --help" "build/cli/zebrant create --help"
# separated by "--" between pages.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check_page() {
  local page=$1
  shift
  local warnings
  warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff cannot format $page"
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  # The page as plain text, without hyphenation, so that options stay whole.
  local text
  text=$(groff -man -Tascii -rHY=0 -P-cbou "$page")
  local command option
  for command in "$@"; do
    # shellcheck disable=SC2086  # the command and its arguments are words
    for option in $($command | grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[ ,]//' | sort -u); do
      grep -qE -- "(^|[^a-zA-Z0-9-])$option([^a-zA-Z0-9-]|$)" <<<"$text" ||
        fail "$page does not mention $option, which '$command' offers"
    done
  done
}

while [ $# -gt 0 ]; do
  page=$1
  shift
  commands=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    commands+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  check_page "$page" "${commands[@]}"
done
echo "manual pages: formatted without warnings, every option described"
