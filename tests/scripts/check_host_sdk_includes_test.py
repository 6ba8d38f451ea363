#!/usr/bin/env python3
"""scripts/check-host-sdk's view of a player build, without the host's SDK: the command lines that the
windows-msvc preset gives cl (read from CMake, cl's identity given), and its include check, which must
open headers as cl does (beside each file still open, case-blind, backslashes) and fail, in one line
with the chain, where cl would. A small SDK tree made here stands for the real one."""

import shutil
import sys
import tempfile
from importlib.machinery import SourceFileLoader
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
check = SourceFileLoader("check_host_sdk", str(ROOT / "scripts" / "check-host-sdk")).load_module()

failures = []


def expect(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def write(path, text=""):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def small_sdk(folder):
    """An items/ header that names a header of its parent folder, in another case, as the real SDK's
    do; a wrappers/ header that opens it by a backslashed path."""
    include = folder / "include" / "bakkesmod"
    write(include / "plugin" / "bakkesmodplugin.h")
    write(include / "wrappers" / "Structs.h", "struct Structs {};\n")
    write(include / "wrappers" / "items" / "Part.h", '#pragma once\n#include "structs.h"\n')
    write(include / "wrappers" / "Whole.h", '#pragma once\n#include "items\\Part.h"\n')
    write(folder / "lib" / "pluginsdk.lib")


def main():
    needed = ("cmake", "ninja", "clang++", "x86_64-w64-mingw32-g++-posix")
    if not all(shutil.which(tool) for tool in needed):
        print(f"skipped: needs {', '.join(needed)} (scripts/test installs them; --quick does not)")
        return 77
    with tempfile.TemporaryDirectory() as temp:
        work = Path(temp)
        sdk = work / "sdk"
        small_sdk(sdk)

        # What the preset gives cl: the SDK's folder as an external one, its warnings off, ours errors.
        build = check.player_build(sdk, work, None)
        paint = build[ROOT / "src" / "presets" / "paint_colors.cc"]
        expect("SDK folder external", paint.external == [str(sdk / "include")], paint.external)
        expect("no SDK folder as -I", all(str(sdk) not in f for f in paint.includes), paint.includes)
        ours = (str(ROOT), str(work / "player-build"))
        expect("only our folders as -I", all(f.startswith(ours) for f in paint.includes), paint.includes)
        for option in ("-external:W0", "-W4", "-WX"):
            expect(f"cl gets {option}", option in paint.options, paint.options)

        sources = {"opens the items header through wrappers/": (work / "good.cc", '#include "bakkesmod/wrappers/Whole.h"\n'),
                   "opens the items header first": (work / "bad.cc", '#include "bakkesmod/wrappers/items/Part.h"\n')}
        for path, text in sources.values():
            write(path, text)
        overlay = work / "overlay"
        check.header_overlay(sdk / "include", overlay, [p for p, _ in sources.values()])
        compiler = check.find_tool("x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++")
        failed = dict(check.check_includes(
            check.find_tool("clang++", "clang"), check.mingw_standard_headers(compiler),
            [p for p, _ in sources.values()], lambda source: paint,
            lambda folder: overlay if Path(folder) == sdk / "include" else Path(folder),
            lambda text: text.replace(str(overlay) + "/", "").replace(str(work) + "/", "")))
        good, bad = (p for p, _ in sources.values())
        expect("cl's search, case and backslash", good not in failed, failed.get(good))
        expect("items header first fails in one line with its chain",
               failed.get(bad) == 'cannot open "structs.h" (cl: C1083): bakkesmod/wrappers/items/Part.h:2, '
                                  "included from bad.cc:1", failed.get(bad))

    for failure in failures:
        print(f"FAIL {failure}")
    print(f"{'FAILED' if failures else 'ok'}: check-host-sdk's player build and include check")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
