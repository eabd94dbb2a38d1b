#!/usr/bin/env python3
"""Times builds of tallovar-batch against one another on the side-by-side job.

Each variant is a name and the command that starts its tallovar-batch (a path,
or an env prefix before one). The variants run in turn, round after round, so
that whatever else the machine does at the time falls on all of them alike.
Every run's output must equal the first variant's, byte for byte.

    python3 bench/side-by-side/variants.py --list F --runs 11 \\
        --variant 'as built=build/tools/tallovar-batch' \\
        --variant 'other=env SOME=1 build/tools/tallovar-batch'
"""

import argparse
import hashlib
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

JOB = ["--sort", "1", "--skip", "3", "--criteria", "NF", "collate"]


def run_once(command, source, output):
    """Wall seconds, CPU seconds (user + system) and peak memory (KB) of one run."""
    argv = shlex.split(command) + ["open", source] + JOB + ["save", output]
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError(f"{command}: exit status {child.returncode}: "
                           f"{child.stderr.read().decode(errors='replace')[:300]}")
    child.stderr.close()
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", required=True, help="the parts list (run.sh makes one)")
    parser.add_argument("--runs", type=int, default=11, help="timed runs per variant")
    parser.add_argument("--variant", action="append", required=True, metavar="NAME=COMMAND")
    args = parser.parse_args()
    variants = [v.split("=", 1) for v in args.variant]

    print(f"{os.path.basename(args.list)}, {os.path.getsize(args.list) / 1e6:.1f} MB;"
          f" {os.cpu_count()} cores, load average {os.getloadavg()[0]:.2f} at start;"
          f" {args.runs} interleaved rounds")
    times = {name: [] for name, _ in variants}
    cpu = {name: [] for name, _ in variants}
    rss = {name: 0 for name, _ in variants}
    with tempfile.TemporaryDirectory() as work:
        # One untimed round warms the page cache and gives the outputs to compare.
        expected = None
        for name, command in variants:
            output = os.path.join(work, "out.tab")
            run_once(command, args.list, output)
            got = digest(output)
            expected = expected or got
            if got != expected:
                sys.exit(f"{name}: output differs from {variants[0][0]}'s")
        for _ in range(args.runs):
            for name, command in variants:
                output = os.path.join(work, "out.tab")
                wall, seconds, peak = run_once(command, args.list, output)
                if digest(output) != expected:
                    sys.exit(f"{name}: output differs from {variants[0][0]}'s")
                times[name].append(wall)
                cpu[name].append(seconds)
                rss[name] = max(rss[name], peak)
    base = statistics.median(times[variants[0][0]])
    # Wall time is what a user waits; CPU time does not depend on the share of
    # the cores a busy machine leaves the program (a second thread gets a
    # second share there).
    base_cpu = statistics.median(cpu[variants[0][0]])
    print("| variant | median s | min s | median / first | median CPU s | CPU / first |"
          " peak RSS MB |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, _ in variants:
        median = statistics.median(times[name])
        median_cpu = statistics.median(cpu[name])
        print(f"| {name} | {median:.3f} | {min(times[name]):.3f} | {median / base:.2f} |"
              f" {median_cpu:.3f} | {median_cpu / base_cpu:.2f} | {rss[name] / 1024:.0f} |")
    print("Every output identical to the first variant's.")


if __name__ == "__main__":
    main()
