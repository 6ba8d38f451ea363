#!/usr/bin/env bash
# Validates .github/workflows/*.yml with GitHub's parser and shows the validation can fail: each broken
# copy below (one edit of windows.yml) must be refused. Run from scripts/test after `npm ci`.
set -euo pipefail
cd "$(dirname "$0")"
workflow=../../.github/workflows/windows.yml
broken=$(mktemp -d)
trap 'rm -rf "$broken"' EXIT
copies=()
while IFS='|' read -r name edit; do
  sed "$edit" "$workflow" >"$broken/$name.yml"
  cmp -s "$workflow" "$broken/$name.yml" && { echo "FAIL broken copy $name: the edit '$edit' changed nothing"; exit 1; }
  copies+=("$broken/$name.yml")
done <<'CASES'
misspelt-key|s/^    runs-on:/    runs_on:/
uses-and-run|s/^        uses: actions\/checkout@v4/&\n        run: echo both/
unclosed-expression|s/^    timeout-minutes: 60/    timeout-minutes: ${{ matrix.os/
bad-indent|s/^      - name: Build/     - name: Build/
CASES
node validate.mjs ../../.github/workflows/*.yml --broken "${copies[@]}"
