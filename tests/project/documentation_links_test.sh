#!/usr/bin/env bash
# The documentation's relative links and pictures: every one in README.md,
# CONTRIBUTING.md and docs/*.md names a file that exists, and a link to a
# heading (file.md#heading, or #heading in the same file) names a heading that
# the file has. Links to the web are not followed. Argument: the source folder.
set -euo pipefail
cd "$1"
export LC_ALL=C.UTF-8

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# The text of a Markdown file without its fenced code blocks and inline code,
# where brackets and parentheses are code, not links.
prose() {
  awk '/^[[:space:]]*```/ { fenced = !fenced; next } !fenced' "$1" | sed -E 's/`[^`]*`//g'
}

# The anchors of a file's headings, as the web viewers make them: lower case,
# punctuation dropped, blanks as hyphens.
anchors() {
  awk '/^[[:space:]]*```/ { fenced = !fenced; next } !fenced && /^#+ /' "$1" |
    sed -E 's/^#+ +//; s/`//g' | tr '[:upper:]' '[:lower:]' | sed -E 's/[^[:alnum:] _-]//g; s/ /-/g'
}

files=(README.md CONTRIBUTING.md docs/*.md)
checked=0
for file in "${files[@]}"; do
  [ -f "$file" ] || { fail "$file is missing"; continue; }
  folder=$(dirname "$file")
  while IFS= read -r target; do
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    checked=$((checked + 1))
    path=${target%%#*}
    anchor=""
    [[ "$target" == *"#"* ]] && anchor=${target#*#}
    linked=$file
    if [ -n "$path" ]; then
      linked=$folder/$path
      [ -e "$linked" ] || { fail "$file links to $target, which does not exist"; continue; }
    fi
    if [ -n "$anchor" ]; then
      [[ "$linked" == *.md ]] || { fail "$file links to $target: a heading in a file that is not Markdown"; continue; }
      anchors "$linked" | grep -qxF -- "$anchor" || fail "$file links to $target: $linked has no such heading"
    fi
  done < <(prose "$file" | grep -oE '\]\([^) ]+( "[^"]*")?\)' | sed -E 's/^\]\(//; s/ "[^"]*"\)$//; s/\)$//')
done

[ "$checked" -gt 0 ] || fail "no relative links found: the check reads nothing"
[ $status = 0 ] && echo "documentation: $checked relative links and pictures lead to existing files and headings"
exit $status
