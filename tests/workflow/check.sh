#!/usr/bin/env bash
# Validates .github/workflows/*.yml with GitHub's parser, then shows the validation can fail: each
# broken copy below (one edit of windows.yml) must be refused. Run from scripts/test after `npm ci`.
set -euo pipefail
cd "$(dirname "$0")"
workflows=(../../.github/workflows/*.yml)
node validate.mjs "${workflows[@]}"

broken=$(mktemp -d)
trap 'rm -rf "$broken"' EXIT
status=0
while IFS='|' read -r name edit; do
  sed "$edit" ../../.github/workflows/windows.yml >"$broken/$name.yml"
  if cmp -s ../../.github/workflows/windows.yml "$broken/$name.yml"; then
    echo "FAIL broken copy $name: the edit '$edit' changed nothing"; status=1
  elif node validate.mjs "$broken/$name.yml" >/dev/null 2>&1; then
    echo "FAIL broken copy $name: accepted"; status=1
  else
    echo "ok   broken copy $name: refused"
  fi
done <<'EOF_CASES'
misspelt-key|s/^    runs-on:/    runs_on:/
uses-and-run|s/^        uses: actions\/checkout@v4/&\n        run: echo both/
unclosed-expression|s/^    timeout-minutes: 60/    timeout-minutes: ${{ matrix.os/
bad-indent|s/^      - name: Build/     - name: Build/
EOF_CASES
exit $status
