#!/usr/bin/env python3
"""Times tallovar-batch against the tools people use instead, side by side.

The job, on a generated parts list: drop the lines whose column 3 is exactly
NF, group the others by column 1 trimmed and without ASCII case, and give
each group its line count and its references (column 0) joined by spaces.
Tallovar does it with

    tallovar-batch open F --sort 1 --skip 3 --criteria NF collate save G

and every peer does the same job the way a user of that tool would write it.
Before a tool is timed, its output is checked: one line per group, and the
same group sizes as the generator's count and Tallovar's own result. The
floor is reading the file (wc -l) and sorting it (LC_ALL=C sort).

A second table reads the largest list written as fully quoted CSV (every
field in quotes, CR LF): tallovar-batch import-table of it against open of the
tab-delimited list, and the peers that read CSV (Miller, sqlite3, pandas)
counting its rows.

Run through run.sh, which builds tallovar-batch first.
"""

import argparse
import csv
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field, replace
from typing import Callable

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = 20240607

AWK_JOB = (
    '$4 != "NF" { k = tolower($2); gsub(/^ +| +$/, "", k);'
    " if (!(k in n)) o[++g] = k; r[k, ++n[k]] = $1 }"
    " END { for (i = 1; i <= g; i++) { k = o[i]; printf \"%d\\t%s\", n[k], r[k, 1];"
    ' for (j = 2; j <= n[k]; j++) printf " %s", r[k, j]; print "" } }'
)
DATAMASH_FILTER = '$4 != "NF" { sub(/^ +/, "", $2); sub(/ +$/, "", $2); print $1, $2 }'
MILLER_JOB = (
    "filter '$4 != \"NF\"' then put '$k = tolower(strip($2))' then cut -o -f k,1"
    " then count-similar -g k then nest --ivar ' ' -f 1"
)
SQLITE_SETUP = ["CREATE TABLE parts(c0, c1, c2, c3, c4, c5, c6, c7);", ".mode tabs"]
SQLITE_QUERY = ("SELECT count(*), group_concat(c0, ' '), min(c1) FROM parts"
                " WHERE c3 <> 'NF' GROUP BY lower(trim(c1));")
PANDAS_JOB = """import csv
import sys

import pandas as pd

parts = pd.read_csv(sys.argv[1], sep="\\t", header=None, usecols=[0, 1, 3], dtype=str,
                    keep_default_na=False, quoting=csv.QUOTE_NONE)
parts = parts[parts[3] != "NF"]
groups = parts.groupby(parts[1].str.strip().str.lower(), sort=False)[0]
pd.DataFrame({"count": groups.size(), "refs": groups.agg(" ".join)}).to_csv(
    sys.argv[2], sep="\\t", header=False)
"""


DUCKDB_JOB = """// The collate job in DuckDB: rows not marked NF grouped by their value
// (trimmed, lower case), each group's count and references.
const { DuckDBInstance } = require('@duckdb/node-api');
const [input, output] = process.argv.slice(2);
const quote = (text) => "'" + text.replace(/'/g, "''") + "'";
(async () => {
  const instance = await DuckDBInstance.create(':memory:');
  const connection = await instance.connect();
  await connection.run(
    `COPY (SELECT count(*), string_agg(column0, ' ') FROM read_csv(${quote(input)},
       delim = '\\t', header = false, quote = '', escape = '', all_varchar = true,
       null_padding = true)
     WHERE column3 IS DISTINCT FROM 'NF' GROUP BY lower(trim(column1)))
     TO ${quote(output)} (FORMAT csv, DELIMITER '\\t', HEADER false, QUOTE '')`);
})().catch((error) => { console.error(error.message); process.exit(1); });
"""


def duckdb_folder(work):
    """Where run.sh installs DuckDB's Node package; None when it is not there."""
    folder = os.path.join(work, "duckdb")
    if shutil.which("node") and os.path.isdir(os.path.join(folder, "node_modules", "@duckdb",
                                                                   "node-api")):
        return folder
    return None


@dataclass
class Tool:
    name: str
    command: Callable[[str, str], str]  # (input, output) -> shell command
    kind: str  # "tallovar", "phase", "peer" or "floor"
    count_field: int = -1  # field of an output line that holds the group size
    check: str = "groups"  # "groups", "lines", "wc" or "none"
    program: str = ""  # what must be installed
    median: float = 0.0
    cpu: float = 0.0
    rss_kb: int = 0
    failure: str = ""
    runs: int = 0


@dataclass
class SizeResult:
    lines: int
    path: str
    size: int
    groups: int
    largest: int
    tools: list = field(default_factory=list)


def q(path):
    return shlex.quote(path)


def make_tools(batch, work, python):
    pandas_script = os.path.join(work, "job_pandas.py")
    with open(pandas_script, "w") as f:
        f.write(PANDAS_JOB)
    job = "--sort 1 --skip 3 --criteria NF"

    def sqlite(i, o):
        commands = SQLITE_SETUP + [f'.import "{i}" parts']
        return "sqlite3 :memory: " + " ".join(f"-cmd {q(c)}" for c in commands) + \
            f" {q(SQLITE_QUERY)} > {q(o)}"

    tools = [
        Tool("tallovar-batch", lambda i, o: f"{q(batch)} open {q(i)} {job} collate save {q(o)}",
             "tallovar", 0),
        Tool("  open only", lambda i, o: f"{q(batch)} open {q(i)}", "phase", check="none"),
        Tool("  open + collate", lambda i, o: f"{q(batch)} open {q(i)} {job} collate", "phase",
             check="none"),
        Tool("datamash", lambda i, o: f"mawk -F'\\t' -v OFS='\\t' {q(DATAMASH_FILTER)} {q(i)}"
             f" | datamash -s -i -g 2 count 1 collapse 1 > {q(o)}", "peer", 1, program="datamash"),
        Tool("miller", lambda i, o: "mlr -S --tsv --implicit-tsv-header --headerless-tsv-output"
             f" {MILLER_JOB} {q(i)} > {q(o)}", "peer", 2, program="mlr"),
        Tool("sqlite3", sqlite, "peer", 0, program="sqlite3"),
        Tool("pandas", lambda i, o: f"{q(python)} {q(pandas_script)} {q(i)} {q(o)}", "peer", 1,
             program=python),
        Tool("awk (gawk)", lambda i, o: f"gawk -F'\\t' {q(AWK_JOB)} {q(i)} > {q(o)}", "peer", 0,
             program="gawk"),
        Tool("awk (mawk)", lambda i, o: f"mawk -F'\\t' {q(AWK_JOB)} {q(i)} > {q(o)}", "peer", 0,
             program="mawk"),
        Tool("wc -l", lambda i, o: f"wc -l {q(i)} > {q(o)}", "floor", check="wc", program="wc"),
        Tool("LC_ALL=C sort", lambda i, o: f"LC_ALL=C sort {q(i)} > {q(o)}", "floor",
             check="lines", program="sort"),
    ]
    # DuckDB is an optional peer: its Node package comes from the npm registry.
    folder = duckdb_folder(work)
    if folder:
        duckdb_script = os.path.join(folder, "job_duckdb.js")
        with open(duckdb_script, "w") as f:
            f.write(DUCKDB_JOB)
        tools.insert(-2, Tool("duckdb", lambda i, o: f"node {q(duckdb_script)} {q(i)} {q(o)}",
                              "peer", 0, program="node"))
    return tools


PANDAS_CSV_READ = """import sys

import pandas as pd

parts = pd.read_csv(sys.argv[1], header=None, dtype=str, keep_default_na=False)
print(len(parts))
"""


def csv_readers(batch, work, python):
    """Reading the CSV twin: (name, command(csv, tab), kind). Each prints or
    reports the row count, checked against the list's line count."""
    script = os.path.join(work, "read_csv_pandas.py")
    with open(script, "w") as f:
        f.write(PANDAS_CSV_READ)
    return [
        Tool("import-table", lambda c, t: f"{q(batch)} import-table {q(c)}", "tallovar",
             check="summary"),
        Tool("open (.tab twin)", lambda c, t: f"{q(batch)} open {q(t)}", "phase", check="none"),
        Tool("miller", lambda c, t: f"mlr --icsv --implicit-csv-header --ojson count {q(c)}",
             "peer", check="count", program="mlr"),
        # The table made first, so that .import takes the first line as a row.
        Tool("sqlite3", lambda c, t: "sqlite3 :memory: -cmd " + q(SQLITE_SETUP[0])
             + " -cmd '.mode csv' -cmd " + q(f'.import "{c}" parts')
             + " 'SELECT count(*) FROM parts;'", "peer", check="count", program="sqlite3"),
        Tool("pandas", lambda c, t: f"{q(python)} {q(script)} {q(c)}", "peer", check="count",
             program=python),
    ]


def ensure_csv_twin(tab_path):
    """The list as fully quoted CSV beside it, made again when the list is newer."""
    path = tab_path[:-4] + ".quoted.csv"
    if os.path.exists(path) and os.path.getmtime(path) >= os.path.getmtime(tab_path):
        return path
    with open(tab_path, newline="", encoding="utf-8") as f, \
            open(path + ".part", "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, quoting=csv.QUOTE_ALL, lineterminator="\r\n")
        for line in f:
            writer.writerow(line.rstrip("\r\n").split("\t"))
    os.replace(path + ".part", path)
    return path


def run_csv_read(tool, command, lines):
    """Runs the command once: wall seconds, peak RSS, and a failure text."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        done = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", t.name, "sh", "-c", command],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        wall, rss = t.read().split()[-2:]
    if done.returncode != 0:
        last = (done.stderr.strip().splitlines() or [""])[-1]
        return float(wall), int(rss), f"exit status {done.returncode}: {last[:200]}"
    if tool.check == "summary" and not done.stderr.startswith(f"Imported {lines} rows "):
        return float(wall), int(rss), f"said {done.stderr.strip()[:200]}"
    if tool.check == "count" and str(lines) not in done.stdout:
        return float(wall), int(rss), f"counted {done.stdout.strip()[:100]}, not {lines}"
    return float(wall), int(rss), ""


def measure_csv_read(batch, work, python, lines, runs, only=None):
    tab_path, _, _ = ensure_list(work, python, lines)
    csv_path = ensure_csv_twin(tab_path)
    size = os.path.getsize(csv_path)
    print(f"\nReading {lines:,} lines as fully quoted CSV ({size / 1e6:.1f} MB;"
          f" the .tab twin {os.path.getsize(tab_path) / 1e6:.1f} MB)")
    header = f"{'tool':<18} {'median s':>9} {'cpu s':>8} {'x open':>7} {'max RSS MB':>11} {'RSS/CSV':>8}"
    print(header)
    print("-" * len(header))
    results = []
    for tool in csv_readers(batch, work, python):
        if only and tool.name.strip() not in only:
            continue
        if tool.program and not shutil.which(tool.program):
            print(f"{tool.name:<18} not timed: {tool.program} not installed")
            continue
        command = tool.command(csv_path, tab_path)
        wall, rss, failure = run_csv_read(tool, command, lines)  # also warms the page cache
        if failure:
            print(f"{tool.name:<18} not timed: {failure}")
            continue
        try:
            median, cpu = hyperfine(command + " >/dev/null 2>&1", runs if wall < 15 else 3, work)
        except RuntimeError as e:
            print(f"{tool.name:<18} not timed: {e}")
            continue
        results.append((tool, median, cpu, rss))
    opened = next((r for r in results if r[0].name.startswith("open")), None)
    for tool, median, cpu, rss in results:
        ratio = f"{median / opened[1]:.2f}" if opened else ""
        print(f"{tool.name:<18} {median:>9.3f} {cpu:>8.3f} {ratio:>7} {rss / 1024:>11.1f}"
              f" {rss * 1024 / size:>8.2f}")
    imported = next((r for r in results if r[0].kind == "tallovar"), None)
    if lines < 1000000:
        print("  (the targets are set for the 1,000,000-line file)")
    elif imported and opened:
        verdict = "met" if imported[1] <= 1.5 * opened[1] else "MISSED"
        print(f"  import-table within 1.5 x open: x{imported[1] / opened[1]:.2f}: {verdict}")
        ratio = imported[3] * 1024 / size
        verdict = "met" if ratio <= 2.5 else "MISSED"
        print(f"  peak memory at most 2.5 x the CSV file: x{ratio:.2f}: {verdict}")


def generator_stamp(lines, groups):
    with open(os.path.join(HERE, "generate.py"), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:16]
    return f"{digest} seed {SEED} lines {lines} groups {groups}\n"


def ensure_list(work, python, lines, groups=0):
    """Generates the list unless an identical one is already there."""
    name = f"parts-{lines}.tab" if not groups else f"parts-{lines}-{groups}groups.tab"
    path = os.path.join(work, name)
    stamp = generator_stamp(lines, groups)
    try:
        with open(path + ".stamp") as f:
            fresh = f.read() == stamp and os.path.exists(path + ".groups")
    except OSError:
        fresh = False
    if not fresh:
        cmd = [python, os.path.join(HERE, "generate.py"), str(lines), path, "--seed", str(SEED)]
        if groups:
            cmd += ["--groups", str(groups)]
        subprocess.run(cmd, check=True)
        with open(path + ".stamp", "w") as f:
            f.write(stamp)
    with open(path + ".groups") as f:
        count, largest = (int(x) for x in f.read().split())
    return path, count, largest


def expand(tool, path, output):
    return tool.command(path, output)


def timed_once(command):
    """Runs the command once under /usr/bin/time: wall seconds and peak RSS in KB."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        done = subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", t.name, "sh", "-c", command],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"exit status {done.returncode}: {done.stderr.strip()[:300]}")
        wall, rss = t.read().split()[-2:]
    return float(wall), int(rss)


def group_sizes(output, count_field):
    sizes = []
    with open(output, "rb") as f:
        for line in f:
            fields = line.rstrip(b"\r\n").split(b"\t")
            sizes.append(int(fields[count_field]))
    return sorted(sizes)


def check_output(tool, output, result, reference):
    if tool.check == "none":
        return ""
    if tool.check == "wc":
        with open(output) as f:
            got = int(f.read().split()[0])
        return "" if got == result.lines else f"counted {got} lines, not {result.lines}"
    if tool.check == "lines":
        with open(output, "rb") as f:
            got = sum(1 for _ in f)
        return "" if got == result.lines else f"wrote {got} lines, not {result.lines}"
    sizes = group_sizes(output, tool.count_field)
    if len(sizes) != result.groups:
        return f"wrote {len(sizes)} groups, not {result.groups}"
    if reference is not None and sizes != reference:
        return "group sizes differ from Tallovar's"
    return ""


def hyperfine(command, runs, work):
    report = os.path.join(work, "hyperfine.json")
    done = subprocess.run(["hyperfine", "--style", "none", "--runs", str(runs), "--export-json",
                           report, command], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    if done.returncode != 0:
        raise RuntimeError(f"hyperfine failed: {done.stderr.strip()[:300]}")
    with open(report) as f:
        result = json.load(f)["results"][0]
    return result["median"], result["user"] + result["system"]


def measure_size(tools, work, python, lines, runs, groups=0, only=None):
    path, count, largest = ensure_list(work, python, lines, groups)
    result = SizeResult(lines, path, os.path.getsize(path), count, largest)
    outdir = os.path.join(work, "out")
    os.makedirs(outdir, exist_ok=True)
    reference = None
    for base in tools:
        if only and base.name.strip() not in only:
            continue
        tool = replace(base)
        result.tools.append(tool)
        output = os.path.join(outdir, tool.name.strip().replace(" ", "_").replace("=", "") + ".out")
        command = expand(tool, path, output)
        if tool.program and not shutil.which(tool.program):
            tool.failure = f"{tool.program} not installed"
            continue
        try:
            wall, tool.rss_kb = timed_once(command)  # also warms the page cache
            tool.failure = check_output(tool, output, result, reference)
        except (RuntimeError, OSError, ValueError, IndexError) as e:
            tool.failure = str(e)
        if tool.failure:
            continue
        if tool.kind == "tallovar":
            reference = group_sizes(output, tool.count_field)
        # Slow tools get fewer runs so that the whole comparison stays in minutes.
        tool.runs = runs if wall < 15 else 3
        try:
            tool.median, tool.cpu = hyperfine(command, tool.runs, work)
        except RuntimeError as e:
            tool.failure = str(e)
        if os.path.exists(output):
            os.remove(output)
    return result


def print_table(result):
    mb = result.size / 1e6
    print(f"\n{result.lines:,} lines, {mb:.1f} MB, {result.groups:,} groups,"
          f" largest {result.largest:,} references")
    base = next((t for t in result.tools if t.kind == "tallovar" and not t.failure), None)
    header = (f"{'tool':<18} {'median s':>9} {'cpu s':>8} {'x Tallovar':>11} {'max RSS MB':>11}"
              f" {'RSS/file':>9} {'runs':>5}")
    print(header)
    print("-" * len(header))
    for t in result.tools:
        if t.failure:
            print(f"{t.name:<18} not timed: {t.failure}")
            continue
        ratio = f"{t.median / base.median:.2f}" if base and t.kind != "phase" else ""
        print(f"{t.name:<18} {t.median:>9.3f} {t.cpu:>8.3f} {ratio:>11} {t.rss_kb / 1024:>11.1f}"
              f" {t.rss_kb * 1024 / result.size:>9.2f} {t.runs:>5}")
    phases = {t.name.strip(): t for t in result.tools if not t.failure}
    if base and "open only" in phases and "open + collate" in phases:
        opened, collated = phases["open only"], phases["open + collate"]
        print("Tallovar by phase (differences): "
              f"load {opened.median:.3f} s (cpu {opened.cpu:.3f}), "
              f"collate {collated.median - opened.median:.3f} s (cpu {collated.cpu - opened.cpu:.3f}), "
              f"save {base.median - collated.median:.3f} s (cpu {base.cpu - collated.cpu:.3f})")


def tallovar_time(result):
    t = next((t for t in result.tools if t.kind == "tallovar"), None)
    return t.median if t and not t.failure else None


def print_targets(results, big_groups):
    print("\nScaling (Tallovar, whole command)")
    for r in results:
        t = tallovar_time(r)
        if t:
            print(f"  {r.lines:>9,} lines: {t:.3f} s, {t / r.lines * 1e9:,.0f} ns per line,"
                  f" {r.size / t / 1e6:,.0f} MB/s")
    for small, big in zip(results, results[1:]):
        ts, tb = tallovar_time(small), tallovar_time(big)
        if ts and tb:
            print(f"  {big.lines:,} / {small.lines:,} lines: time x{tb / ts:.1f}"
                  f" for x{big.lines / small.lines:.0f} the lines")
    if big_groups:
        print("\nTwo groups, the larger holding two thirds of the references (lists built in linear time)")
        for r in big_groups:
            t = tallovar_time(r)
            if t:
                print(f"  {r.lines:>9,} lines, {r.largest:,} references in the larger group: {t:.3f} s")
            else:
                print(f"  {r.lines:>9,} lines: not timed: {r.tools[0].failure if r.tools else '?'}")
        for small, big in zip(big_groups, big_groups[1:]):
            ts, tb = tallovar_time(small), tallovar_time(big)
            if ts and tb:
                print(f"  time x{tb / ts:.1f} for x{big.largest / small.largest:.1f} the references")
    top = results[-1]
    t = next((x for x in top.tools if x.kind == "tallovar" and not x.failure), None)
    if not t:
        return
    if top.lines < 1000000:
        print("\n(The targets are set for the 1,000,000-line file.)")
        return
    print(f"\nTargets on the {top.lines:,}-line file")
    peers = [x for x in top.tools if x.kind == "peer" and not x.failure]
    if peers:
        fastest = min(peers, key=lambda x: x.median)
        verdict = "met" if t.median * 5 <= fastest.median else "MISSED"
        print(f"  at most 1/5 of the fastest peer ({fastest.name.strip()}, {fastest.median:.3f} s):"
              f" {t.median:.3f} s, {fastest.median / t.median:.1f} times faster: {verdict}")
    wc = next((x for x in top.tools if x.name == "wc -l" and not x.failure), None)
    if wc:
        verdict = "met" if t.median <= 15 * wc.median else "MISSED"
        print(f"  at most 15 x wc -l ({wc.median:.3f} s): x{t.median / wc.median:.1f}: {verdict}")
    ratio = t.rss_kb * 1024 / top.size
    verdict = "met" if ratio <= 2.5 else "MISSED"
    print(f"  peak memory at most 2.5 x the file: {t.rss_kb / 1024:.0f} MB = x{ratio:.2f}: {verdict}")


def describe_machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0]
    print(f"{cpu}, {os.cpu_count()} cores, load average {load:.2f} at start")
    if load > 0.5:
        print("  (other work is running: the figures will be noisy)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", required=True, help="the tallovar-batch program")
    parser.add_argument("--work", required=True, help="folder for the lists and outputs")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--runs", type=int, default=0, help="timed runs per tool (default by size)")
    parser.add_argument("--only", default="", help="comma-separated tool names to time")
    parser.add_argument("--no-big-groups", action="store_true",
                        help="skip the lists of two groups")
    parser.add_argument("--no-csv-read", action="store_true",
                        help="skip reading the largest list as quoted CSV")
    parser.add_argument("--csv-read-only", action="store_true",
                        help="only read the largest list as quoted CSV")
    parser.add_argument("--show-commands", action="store_true")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    python = sys.executable
    tools = make_tools(os.path.abspath(args.batch), args.work, python)
    if args.show_commands:
        for t in tools:
            print(f"{t.name.strip()}:\n  {expand(t, 'F', 'G')}")
        return
    only = {x.strip() for x in args.only.split(",") if x.strip()} or None
    describe_machine()
    print("median s: median wall time (hyperfine); cpu s: mean user + system time;"
          " x Tallovar: median\nover Tallovar's; max RSS: peak memory of one run"
          " (/usr/bin/time; a pipeline's largest\nprocess). Every output was checked"
          " first: one line per group, the group sizes Tallovar's.")
    sizes = [int(s) for s in args.sizes.replace(" ", ",").split(",") if s]
    if args.csv_read_only:
        measure_csv_read(os.path.abspath(args.batch), args.work, python, max(sizes),
                         args.runs or 5, only)
        return
    results = []
    for lines in sizes:
        runs = args.runs or (20 if lines <= 10000 else 10 if lines <= 100000 else 5)
        results.append(measure_size(tools, args.work, python, lines, runs, only=only))
        print_table(results[-1])
        sys.stdout.flush()
    big_groups = []
    if not args.no_big_groups:
        tallovar_only = {"tallovar-batch"}
        for lines in [s for s in sizes if s >= 100000] or sizes:
            runs = args.runs or 5
            # Two groups: one alone would leave a big_groups row, which collate refuses.
            big_groups.append(measure_size(tools, args.work, python, lines, runs, 2, tallovar_only))
    print_targets(results, big_groups)
    if not args.no_csv_read:
        measure_csv_read(os.path.abspath(args.batch), args.work, python, max(sizes),
                         args.runs or 5, only)


if __name__ == "__main__":
    main()
