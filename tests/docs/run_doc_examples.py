#!/usr/bin/env python3
"""Runs the shell (curl) and Python examples of Markdown files against a development host, so the
documents cannot drift from what the plugin does.

    run_doc_examples.py --host build/dev/liverydock-host README.md docs/api.md

Every fenced block marked `sh` or `python` is an example. Each runs against a fresh host with the
built-in sample garage (examples/garage.json) on 127.0.0.1:45163, so examples do not depend on each
other. It must exit 0; when the next fenced block follows it with only blank lines between and is
marked `text`, the example's standard output must equal that block (line ends CR LF read as LF,
trailing blanks of each line ignored). HTML comments directly above an example set it up, unseen
in the rendered page:

    <!-- garage: {"preset_limit": 0} -->   start the host with this garage instead of the sample
    <!-- host: sim presets off -->          send a console command first and wait for its answer

Uses the standard library only. Exits 1 when any example fails.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

READY_PREFIX = "Liverydock: ready."
FENCE = re.compile(r"^```(\w*)\s*$")
SETUP = re.compile(r"^<!-- (garage|host): (.*) -->\s*$")


@dataclass
class Example:
    file: str
    line: int
    language: str
    code: str
    expected: str | None = None
    garage: str | None = None
    host_commands: list[str] = field(default_factory=list)


def fenced_blocks(lines):
    """(start line index, language, text, end line index) of every fenced block."""
    blocks = []
    i = 0
    while i < len(lines):
        match = FENCE.match(lines[i])
        if not match:
            i += 1
            continue
        end = i + 1
        while end < len(lines) and lines[end].rstrip() != "```":
            end += 1
        blocks.append((i, match.group(1), "".join(lines[i + 1:end]), end))
        i = end + 1
    return blocks


def examples_of(path):
    lines = Path(path).read_text(encoding="utf-8").splitlines(keepends=True)
    blocks = fenced_blocks(lines)
    found = []
    for number, (start, language, text, end) in enumerate(blocks):
        if language not in ("sh", "python"):
            continue
        example = Example(path, start + 1, language, text)
        above = start - 1
        while above >= 0 and SETUP.match(lines[above]):
            kind, value = SETUP.match(lines[above]).groups()
            if kind == "garage":
                example.garage = value
            else:
                example.host_commands.insert(0, value)
            above -= 1
        if number + 1 < len(blocks):
            next_start, next_language, next_text, _ = blocks[number + 1]
            between = lines[end + 1:next_start]
            if next_language == "text" and all(not line.strip() for line in between):
                example.expected = next_text
        found.append(example)
    return found


def normalised(text):
    return "\n".join(line.rstrip() for line in text.replace("\r\n", "\n").split("\n")).strip("\n")


class Host:
    """A liverydock-host process; stderr lines are collected by a reader thread."""

    def __init__(self, program, garage_file, data_folder):
        arguments = [program, "--data", data_folder]
        if garage_file:
            arguments += ["--garage", garage_file]
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.errors = []
        self.lock = threading.Lock()
        threading.Thread(target=self._collect_errors, daemon=True).start()

    def _collect_errors(self):
        for line in self.process.stderr:
            with self.lock:
                self.errors.append(line.rstrip("\n"))

    def wait_until_ready(self):
        # The plugin's first line on standard output says whether it listens; the host exits if it
        # cannot start, which ends the stream.
        line = self.process.stdout.readline()
        if not line.startswith(READY_PREFIX):
            raise RuntimeError("the host did not get ready: " + line.strip() + " " + " | ".join(self.errors))
        threading.Thread(target=lambda: self.process.stdout.read(), daemon=True).start()

    def command(self, text, limit=10):
        with self.lock:
            seen = len(self.errors)
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            with self.lock:
                if len(self.errors) > seen:
                    return self.errors[seen]
            time.sleep(0.02)
        raise RuntimeError("the host did not answer " + text)

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def run_example(example, host_program, scratch):
    garage_file = None
    if example.garage:
        garage_file = os.path.join(scratch, "garage.json")
        Path(garage_file).write_text(example.garage, encoding="utf-8")
    host = Host(host_program, garage_file, os.path.join(scratch, "data"))
    try:
        host.wait_until_ready()
        for command in example.host_commands:
            host.command(command)
        if example.language == "sh":
            arguments = ["bash", "-e", "-o", "pipefail", "-c", example.code]
        else:
            arguments = [sys.executable, "-c", example.code]
        run = subprocess.run(arguments, capture_output=True, text=True, timeout=60, cwd=scratch)
    finally:
        host.stop()
    problems = []
    if run.returncode != 0:
        problems.append(f"exited {run.returncode}; standard error:\n{run.stderr}")
    if example.expected is not None and normalised(run.stdout) != normalised(example.expected):
        problems.append(f"printed:\n{normalised(run.stdout)}\nbut the document shows:\n{normalised(example.expected)}")
    elif example.expected is None and not run.stdout.strip():
        problems.append("printed nothing")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", required=True, help="the liverydock-host program")
    parser.add_argument("markdown", nargs="+")
    options = parser.parse_args()
    host_program = os.path.abspath(options.host)

    failures = 0
    count = 0
    for path in options.markdown:
        for example in examples_of(path):
            count += 1
            with tempfile.TemporaryDirectory(prefix="liverydock-doc-") as scratch:
                try:
                    problems = run_example(example, host_program, scratch)
                except (RuntimeError, subprocess.TimeoutExpired) as error:
                    problems = [str(error)]
            where = f"{example.file}:{example.line} ({example.language})"
            if problems:
                failures += 1
                print(f"FAIL {where}")
                for problem in problems:
                    print("  " + problem.replace("\n", "\n  "))
            else:
                print(f"ok   {where}")
    print(f"{count - failures} of {count} document examples passed")
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
