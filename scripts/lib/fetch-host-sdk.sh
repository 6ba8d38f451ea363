#!/usr/bin/env bash
# Fetches the host's public SDK at the commit this project is checked against into DIR (a new folder,
# outside this repository: the SDK has no licence and is never committed here). Used by the GitHub
# workflow and by contributors; scripts/check-host-sdk DIR then checks the plugin against it.
#
#   scripts/lib/fetch-host-sdk.sh DIR
set -euo pipefail
repository=https://github.com/bakkesmodorg/BakkesModSDK
commit=803920dc654dd67696e52d1266cc07d64ac98c10
dir=${1:?usage: fetch-host-sdk.sh DIR}
[ ! -e "$dir" ] || { echo "fetch-host-sdk.sh: $dir exists already" >&2; exit 2; }
git init -q "$dir"
git -C "$dir" fetch -q --depth 1 "$repository" "$commit"
git -C "$dir" checkout -q --detach FETCH_HEAD
echo "host SDK at $commit of $repository in $dir"
