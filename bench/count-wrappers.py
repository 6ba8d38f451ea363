# Counts the SDK wrappers (every wrapper class's constructor from an address and copy constructor,
# ArrayWrapper included) that one call of the game-thread snapshot, one of the previous single pass and
# one of the bare reads of game_thread/floor make, under gdb, on the benchmark binary; nothing is added
# to the SDK library or the plugin.
#   gdb -q -batch -x bench/count-wrappers.py --args build/release/liverydock-bench \
#       --benchmark_filter='game_thread/(previous|snapshot|floor)/2$'
# (case 2 is 250 presets, 3 is 1,000). Prints one line per function: its name and the wrappers made.
import re
import subprocess

import gdb

COUNTED = ("presets::read_presets_snapshot", "presets::previous_presets_document", "(anonymous namespace)::read_bare")
counts = {}
current = [None]


class Made(gdb.Breakpoint):
    def stop(self):
        if current[0] is not None:
            counts[current[0]] = counts.get(current[0], 0) + 1
        return False


class Done(gdb.FinishBreakpoint):
    def stop(self):
        print("wrappers made by one call of %s: %d" % (current[0], counts.get(current[0], 0)))
        current[0] = None
        return False


class Entry(gdb.Breakpoint):
    def __init__(self, name):
        super().__init__(name, internal=True)
        self.name = name

    def stop(self):
        if self.name not in counts:
            counts[self.name] = 0
            current[0] = self.name
            Done(gdb.newest_frame(), internal=True)
        return False


def constructors(library):
    listing = subprocess.run(["nm", "-DC", "--defined-only", library], capture_output=True, text=True).stdout
    names = set()
    for line in listing.splitlines():
        symbol = line.split(" ", 2)[-1]
        if re.match(r"^\w+Wrapper(<\w+>)?::\w+Wrapper\(", symbol) and not symbol.startswith("ObjectWrapper::"):
            names.add(symbol)
    return sorted(names)


gdb.execute("set pagination off")
gdb.execute("set breakpoint pending on")
gdb.execute("starti", to_string=True)
library = None
for line in subprocess.run(["ldd", gdb.current_progspace().filename], capture_output=True,
                           text=True).stdout.splitlines():
    if "libpluginsdk" in line:
        library = line.split("=>")[1].split("(")[0].strip()
for name in constructors(library):
    Made(name, internal=True)
for name in COUNTED:
    Entry(name)
gdb.execute("continue")
