#!/usr/bin/env bash
# Installs the npm packages of FOLDER exactly as its package-lock.json says (npm ci), unless they already
# are: a copy of the lock file kept in node_modules says which lock the installed packages came from.
#
#   scripts/lib/npm-ci.sh FOLDER
set -euo pipefail
folder=${1:?usage: npm-ci.sh FOLDER}
stamp="$folder/node_modules/.installed-package-lock.json"
if [ -f "$stamp" ] && cmp -s "$folder/package-lock.json" "$stamp"; then
  exit 0
fi
(cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
cp "$folder/package-lock.json" "$stamp"
