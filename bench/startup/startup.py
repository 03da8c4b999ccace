#!/usr/bin/env python3
"""Whole-process start-up timing of sillage against its peers, run interleaved in one go so that
machine load hits both sides alike. Reports the median wall time of each command and its ratio
to the peer. Usage: bench/startup/startup.py BUILD_DIR [--runs N] [--before OLD_BUILD_DIR]
With --before, the same commands of an older build (its app/ folder: sillage, sillage-window and
art.pack, copied aside) run interleaved with the others, for a before/after ratio in one run.
The windowed pair needs a display (run under xvfb-run -a); without one it is left out."""

import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, env):
    start = time.perf_counter()
    done = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode not in (0, 3):  # 3: stopped by --max-seconds, as asked
        sys.exit(f"{' '.join(cmd)} exited {done.returncode}: {done.stderr.decode()[-400:]}")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 15
    before = sys.argv[sys.argv.index("--before") + 1] if "--before" in sys.argv else None
    app, peers = os.path.join(build, "app"), os.path.join(build, "bench")
    sillage, window = os.path.join(app, "sillage"), os.path.join(app, "sillage-window")
    gles, trivial = os.path.join(peers, "startup_peer_gles"), os.path.join(peers, "startup_peer_trivial")
    libraries = os.path.join(peers, "startup_peer_libraries")
    tmp = tempfile.mkdtemp(prefix="sillage-startup-")
    data = ["--data-dir", os.path.join(tmp, "data")]
    shot, peer_shot = os.path.join(tmp, "a.png"), os.path.join(tmp, "b.png")
    env = dict(os.environ)
    env.pop("SILLAGE_ANALYTICS_URL", None)
    groups = [
        ("--version", [("sillage --version", [sillage, "--version"]),
                       ("sillage-window --version (all libraries)", [window, "--version"]),
                       ("trivial C++ program", [trivial]),
                       ("peer: trivial, with SQLite", [libraries])]),
        ("headless start", [("sillage --headless, one frame", [sillage, "--headless", "--max-seconds", "0.001"] + data),
                            ("the same, all libraries loaded", [window, "--headless", "--max-seconds", "0.001"] + data),
                            ("peer: trivial, with SQLite", [libraries])]),
        ("first frame offscreen 720x1280 (as a PNG)",
         [("sillage --screenshot --at 0", [sillage, "--screenshot", shot, "--at", "0", "--size", "720x1280"] + data),
          ("peer: bare SDL2+GLES --offscreen", [gles, "--offscreen", peer_shot])]),
    ]
    if env.get("DISPLAY"):
        groups.append(("first frame in a window 720x1280",
                       [("sillage (window), one frame", [sillage, "--max-seconds", "0.001"] + data),
                        ("sillage-window, started directly", [window, "--max-seconds", "0.001"] + data),
                        ("peer: bare SDL2+GLES window", [gles])]))
    if before:
        # Each of sillage's own commands again with the older build's executables, placed before the peer.
        old = {sillage: os.path.join(before, "app", "sillage"), window: os.path.join(before, "app", "sillage-window")}
        for i, (title, commands) in enumerate(groups):
            mine = [(name, cmd) for name, cmd in commands[:-1] if cmd[0] in old]
            olds = [("before: " + name, [old[cmd[0]]] + cmd[1:]) for name, cmd in mine]
            groups[i] = (title, commands[:-1] + olds + commands[-1:])
    for title, commands in groups:
        times = {name: [] for name, _ in commands}
        for name, cmd in commands:  # warm the page cache
            timed(cmd, env)
        for _ in range(runs):
            for name, cmd in commands:
                times[name].append(timed(cmd, env))
        peer = statistics.median(times[commands[-1][0]])
        print(f"{title} (median of {runs}):")
        for name, _ in commands:
            m = statistics.median(times[name])
            print(f"  {name:45s} {m * 1000:8.1f} ms  {m / peer:5.2f}x the peer")


if __name__ == "__main__":
    main()
