#!/bin/sh
# Headless Chromium shows a page of another origin that embeds three barcodes
# of the service; every image loads, and zbar reads all three from the
# screenshot. Arguments: the puppeteer folder, the service's test folder, the script.
set -eu
export PUPPETEER_DIR=$1
service=$2
script=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebrant-browser-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
port=$(cat "$service/port")
# Chromium's own files (profile, crash reports) go to the scratch folder too.
export HOME="$scratch"
seen=$(timeout 120 node "$script" "$port" "$scratch/page.png")
echo "$seen"
for id in code128 qr code39; do
  echo "$seen" | grep -q "\"id\":\"$id\",\"complete\":true,\"width\":[1-9]" || {
    echo "FAIL: the image $id did not load" >&2
    exit 1
  }
done
# Keep the screenshot where a person can look at it, when asked to.
[ -n "${ZEBRANT_KEEP_SCREENSHOT:-}" ] && cp "$scratch/page.png" "$ZEBRANT_KEEP_SCREENSHOT"
read=$(zbarimg --nodbus -q --raw "$scratch/page.png" | sort)
expected=$(printf 'KRT000417\nKRT000418\nKRT0004194\n')
if [ "$read" != "$expected" ]; then
  echo "FAIL: zbar read from the screenshot:" >&2
  echo "$read" >&2
  exit 1
fi
echo "zbar read all three from the screenshot"
