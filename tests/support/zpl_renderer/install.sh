#!/bin/sh
# Test setup: installs the independent ZPL renderer (npm package
# zpl-renderer-js) into FOLDER, outside the source tree, unless it is there.
set -eu
folder=$1
if [ ! -f "$folder/node_modules/zpl-renderer-js/package.json" ]; then
  mkdir -p "$folder"
  npm install --prefix "$folder" --no-audit --no-fund --silent zpl-renderer-js
fi
