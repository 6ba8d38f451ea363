#!/usr/bin/env bash
# Creates the Wine prefix once, quietly: Wine's first start takes several seconds and prints a lot.
set -euo pipefail
prefix=$1
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  WINEPREFIX="$prefix" WINEDEBUG=-all wineboot -i >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
fi
