#!/usr/bin/env bash
# The plugin built against an external SDK (LIVERYDOCK_HOST_SDK_DIR), as a player build is made: the
# stand-in is installed as such an SDK (the headers at the host SDK's paths, the import library of
# pluginsdk.dll, and the DLL itself), the plugin is built against it in a build of its own with the site
# host site.example, and then
#   - the build made the plugin only (no host, no stand-in DLL, no test programs);
#   - its package holds liverydock.dll, README.txt and LICENSE.txt and names site.example;
#   - the DLL imports pluginsdk.dll and Windows system DLLs only, and exports getPlugin, deleteMe,
#     exports and the members of the SDK's plugin base class (dll_exports.txt), nothing else;
#   - under Wine, plugin_loader loads pluginsdk.dll, as the host has it loaded, then the plugin with
#     LoadLibraryA from a folder that holds nothing else, and checks the `exports` record; without
#     pluginsdk.dll loaded first, the same DLL fails to load (error 126).
#   external_sdk_plugin.sh BUILD_DIR SOURCE_DIR OBJDUMP PLUGIN_LOADER VERSION
set -euo pipefail
build=$1 source=$2 objdump=$3 loader=$4 version=$5
work=$build/external-sdk
wine=$(command -v wine64 || command -v wine)
fail() { echo "FAIL: $*" >&2; exit 1; }
winpath() { local p; p=$(realpath "$1"); echo "Z:${p//\//\\}"; }

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --component sdk --prefix "$work/host-sdk" >/dev/null
[ -f "$work/host-sdk/include/bakkesmod/plugin/bakkesmodplugin.h" ] && [ -f "$work/host-sdk/lib/libpluginsdk.dll.a" ] &&
  [ -f "$work/host-sdk/bin/pluginsdk.dll" ] ||
  fail "the sdk install component did not lay out include/bakkesmod/plugin/bakkesmodplugin.h, lib/libpluginsdk.dll.a and bin/pluginsdk.dll"
[ ! -e "$work/host-sdk/include/pluginsdk" ] ||
  fail "the sdk install component laid out more than the SDK's surface: $(cd "$work/host-sdk" && find . -type f | sort | tr '\n' ' ')"

cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DLIVERYDOCK_HOST_SDK_DIR="$work/host-sdk" -DLIVERYDOCK_SITE_HOST=site.example >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure against the external SDK"; }
cmake --build "$work/build" --target package >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "build against the external SDK"; }

others=$(cd "$work/build" && ls ./*.exe ./*.dll 2>/dev/null | grep -v '^./liverydock.dll$' || true)
[ -z "$others" ] || fail "the external-SDK build made more than the plugin: $others"

name=liverydock-$version-plugin-site.example-windows-x64
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/build/$name.zip")
entries=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$entries" = "./$name/LICENSE.txt ./$name/README.txt ./$name/liverydock.dll " ] ||
  fail "$name.zip holds: $entries"
head -n 1 "$work/unpacked/$name/README.txt" | grep -qF "Liverydock $version for Windows (64-bit), for the companion site https://site.example" ||
  fail "the package README does not name the site host: $(head -n 1 "$work/unpacked/$name/README.txt")"
dll=$work/unpacked/$name/liverydock.dll

# Imports: the host's pluginsdk.dll and Windows system DLLs (matched case-insensitively); nothing of MinGW's.
imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr '\n' ' ')
echo "imports: $imports"
echo "$imports" | grep -qiw 'pluginsdk\.dll' || fail "liverydock.dll does not import pluginsdk.dll: $imports"
for dll_name in $imports; do
  echo "$dll_name" | grep -qiE '^(pluginsdk|kernel32|ws2_32|advapi32|user32|ntdll|bcrypt|shell32|ole32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' ||
    fail "liverydock.dll imports $dll_name, which neither the host nor a player's Windows has"
done
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[ *[0-9]*\] \(.*\)$/\1/p' | awk '{print $NF}' | sort | tr '\n' ' ')
expected=$(grep -v '^#' "$source/tests/package/dll_exports.txt" | sort | tr '\n' ' ')
echo "exports: $exports"
[ "$exports" = "$expected" ] || fail "liverydock.dll exports: $exports; expected: $expected"

# Loaded as the host would: the host's pluginsdk.dll first, then the plugin, each in a folder of its
# own, the loader in a third; without pluginsdk.dll the plugin cannot load.
mkdir "$work/loader" "$work/sdk-dll" "$work/alone"
cp "$loader" "$work/loader/"
cp "$work/host-sdk/bin/pluginsdk.dll" "$work/sdk-dll/"
cp "$dll" "$work/alone/"
run_loader() { (cd "$work/loader" && WINEDEBUG=-all WINEPATH= "$wine" "./$(basename "$loader")" "$@"); }
run_loader "$(winpath "$work/alone/liverydock.dll")" "$version" "$(winpath "$work/sdk-dll/pluginsdk.dll")" ||
  fail "the external-SDK plugin did not load and check out under Wine"
set +e
negative=$(run_loader "$(winpath "$work/alone/liverydock.dll")" "$version")
negative_status=$?
set -e
echo "the plugin alone, without pluginsdk.dll: $negative"
[ $negative_status = 2 ] && echo "$negative" | grep -q "error 126" ||
  fail "the plugin loaded without pluginsdk.dll beside it (status $negative_status)"
echo "external-SDK plugin: imports and exports as expected, loads after pluginsdk.dll under Wine"
