#!/usr/bin/env python3
"""Headless play against real time: whole-process runs of `sillage-headless --headless --autoplay
success --levels 3`, no trace, a fresh data folder each run. One traced run first gives the game
time the levels take (the last event's time); then the runs are timed, interleaved with an older
build's when given, so that machine load hits both alike. Reports the median and best wall time,
the multiple of real time each is, and the ratio of the medians.
Usage: bench/headless/play.py BUILD_DIR [--runs N] [--levels N] [--before OLD_BUILD_DIR]
OLD_BUILD_DIR is a build folder (or any folder with app/sillage-headless), copied aside before
it is rebuilt."""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def command(build, levels, extra=()):
    exe = os.path.join(build, "app", "sillage-headless")
    if not os.access(exe, os.X_OK):
        sys.exit(f"{exe}: not an executable (build the release preset first)")
    return [exe, "--headless", "--autoplay", "success", "--levels", str(levels), *extra]


def game_seconds(build, levels):
    with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile(suffix=".jsonl") as trace:
        cmd = command(build, levels, ["--data-dir", data, "--trace", trace.name])
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"{' '.join(cmd)} exited {done.returncode}: {done.stderr.decode()[-400:]}")
        last = None
        with open(trace.name) as lines:
            for line in lines:
                if line.strip():
                    last = line
        if last is None:
            sys.exit(f"{trace.name}: the traced run wrote no events")
        return float(json.loads(last)["time"])


def timed(build, levels):
    with tempfile.TemporaryDirectory() as data:
        cmd = command(build, levels, ["--data-dir", data])
        start = time.perf_counter()
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exited {done.returncode}: {done.stderr.decode()[-400:]}")
    return elapsed


def main():
    args = sys.argv[1:]
    option = lambda name, default: args[args.index(name) + 1] if name in args else default
    build = args[0] if args and not args[0].startswith("--") else "build/release"
    runs = int(option("--runs", 21))
    levels = int(option("--levels", 3))
    before = option("--before", None)

    seconds = game_seconds(build, levels)
    builds = {"this build": build}
    if before:
        builds["before"] = before
        theirs = game_seconds(before, levels)
        if abs(theirs - seconds) > 1e-6:
            print(f"note: the older build plays {theirs:.2f} s of game time, this one {seconds:.2f} s")
    times = {name: [] for name in builds}
    for name, folder in builds.items():
        timed(folder, levels)  # warm the page cache; not counted
    for _ in range(runs):
        for name, folder in builds.items():
            times[name].append(timed(folder, levels))

    load = os.getloadavg()[0]
    print(f"{levels} levels, {seconds:.2f} s of game time, {runs} runs of each in turn, load average {load:.1f}")
    for name, values in times.items():
        median, best = statistics.median(values), min(values)
        print(f"{name:>10}: median {median:.3f} s ({seconds / median:.0f}x real time), "
              f"best {best:.3f} s ({seconds / best:.0f}x)")
    if before:
        ratio = statistics.median(times["this build"]) / statistics.median(times["before"])
        print(f"     ratio: {ratio:.3f} of the older build's median")


if __name__ == "__main__":
    main()
