#!/bin/sh
# Test setup: installs puppeteer-core 24 (the last for Node 20; it drives
# Debian's chromium and downloads no browser) into FOLDER, outside the
# source tree, unless it is there.
set -eu
folder=$1
if [ ! -f "$folder/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$folder"
  npm install --prefix "$folder" --no-audit --no-fund --silent puppeteer-core@24
fi
