#!/usr/bin/env python3
"""The window program under stress, driven like a person would: random column
options in the settings file, then start, paste random clipboard texts,
collate, copy, and close, many times over. Checks after every run that the
program ended by itself with status 0 (no crash, no hang), that every message
box could be closed, and that the settings file (and its backup) is a valid
settings file holding the column options the run started with.

Needs an X display (fuzz/window-stress.sh starts Xvfb), xdotool and xclip.

Usage: window-stress.py PROGRAM [--runs N] [--actions N] [--seed N]
                        [--samples DIR] [--work DIR]
"""

import argparse
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import time

INT_MIN, INT_MAX = -(2**31), 2**31 - 1
OPTION_KEYS = ["SortIndex", "DoSkip", "SkipIndex", "Criteria", "CompRefIndex"]
# Criteria as the settings file holds them (bytes shown as Latin-1 here): "\xc3\xa9" is
# é in UTF-8, the locale's encoding. (A lone 8-bit byte such as \xe9 does not
# come back: --latin1-criteria adds it.)
CRITERIA = ["", "NF", "nf", "NF ", " ", "fit", "x", "DNP", "Any/not critical", "\xc3\xa9", "a b",
            "0"]


def xdotool(*args, timeout=10):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)
    return result.stdout.split()


def windows(pattern, pid=None):
    args = ["search", "--onlyvisible", "--name", pattern]
    if pid is not None:
        args = ["search", "--onlyvisible", "--pid", str(pid), "--name", pattern]
    return xdotool(*args)


def set_clipboard(data):
    # xclip stays behind as the owner of the clipboard until someone else
    # takes it; the next copy or xclip replaces it.
    proc = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    proc.stdin.write(data)
    proc.stdin.close()
    proc.wait(timeout=20)


def read_clipboard():
    try:
        return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                              timeout=20).stdout
    except subprocess.TimeoutExpired:
        return None


def column_option(rng):
    kind = rng.random()
    if kind < 0.6:
        return rng.randint(0, 8)
    if kind < 0.75:
        return rng.randint(-3, -1)
    if kind < 0.85:
        return rng.choice([29, 30, 31, 40])
    if kind < 0.93:
        return rng.choice([INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX])
    return rng.randint(INT_MIN, INT_MAX)


class Texts:
    """Random clipboard texts: excerpts of the sample files, made-up parts
    lists, wide and long lines, binary bytes."""

    def __init__(self, rng, samples):
        self.rng = rng
        self.samples = []
        if samples and samples.is_dir():
            for path in sorted(samples.glob("partslists/*")):
                if path.suffix in (".tab", ".tsv", ".csv"):
                    self.samples.append(path.read_bytes().splitlines(keepends=True))

    def __call__(self):
        rng = self.rng
        kind = rng.choice(["sample", "sample", "parts", "parts", "wide", "long-cell", "many",
                           "binary", "breaks", "empty"])
        if kind == "sample" and self.samples:
            lines = rng.choice(self.samples)
            start = rng.randrange(len(lines))
            text = b"".join(lines[start:start + rng.randint(1, 300)])
        elif kind in ("parts", "sample"):
            rows = []
            for i in range(rng.randint(1, 400)):
                value = rng.choice(["10k", "10K", " 10k", "22k", "100n", "", " ", "0805"])
                mark = rng.choice(["", "NF", "nf", "fit"])
                rows.append("R%d\t%s\t0603\t%s\t%s" % (i, value, mark, "x" * rng.randint(0, 3)))
            text = ("\r\n" if rng.random() < 0.7 else "\n").join(rows).encode("latin-1")
        elif kind == "wide":
            text = "\t".join("f%d" % i for i in range(rng.randint(30, 20000))).encode() + b"\r\n"
            text += b"R1\t10k\r\nR2\t10k\r\n"
        elif kind == "long-cell":
            text = b"R1\t" + b"y" * rng.randint(10000, 2_000_000) + b"\r\nR2\t10k\r\n"
        elif kind == "many":
            text = b"".join(b"R%d\t%dk\r\n" % (i, i % 50) for i in range(rng.randint(1000, 30000)))
        elif kind == "binary":
            text = bytes(rng.randrange(256) for _ in range(rng.randint(1, 4000)))
        elif kind == "breaks":
            text = bytes(rng.choice(b"\t\r\n ab") for _ in range(rng.randint(1, 200)))
        else:
            text = b""
        return text


def parse_ini(data):
    """The sections of a settings file as the store reads it, or an error."""
    if data and not data.endswith(b"\r\n"):
        return None, "the last line does not end with CR LF"
    text = data.decode("latin-1")
    sections = []
    for line in re.split(r"\r\n|\r|\n", text):
        if not line:
            continue
        if len(line) >= 2 and line[0] == "[" and line[-1] == "]":
            sections.append((line[1:-1], []))
        elif not sections:
            return None, "a line before the first section: %r" % line[:60]
        else:
            sections[-1][1].append(line)
    return sections, None


WHOLE = re.compile(r"^-?[0-9]+$")


def check_settings(path, wanted):
    """Problems with the settings file at path; wanted holds the options the
    run started with (None: only the form is checked)."""
    if not path.is_file():
        return ["no settings file"]
    sections, error = parse_ini(path.read_bytes())
    if error:
        return [error]
    problems = []
    named = {}
    for name, lines in sections:
        named.setdefault(name.lower(), lines)
    for name in ("column widths", "row heights", ""):
        if name not in named:
            problems.append("section [%s] is missing" % name)
    for name in ("column widths", "row heights"):
        for line in named.get(name, []):
            key, sep, value = line.partition("=")
            if not sep or not WHOLE.match(key) or not WHOLE.match(value):
                problems.append("[%s] line %r" % (name, line[:60]))
    values = {}
    for line in named.get("", []):
        key, sep, value = line.partition("=")
        if sep:
            values.setdefault(key.lower(), value)
    for key in ("Width", "Height", "Top", "Left", "SortIndex", "SkipIndex", "CompRefIndex"):
        if not WHOLE.match(values.get(key.lower(), "")):
            problems.append("%s=%r" % (key, values.get(key.lower())))
    if values.get("doskip") not in ("0", "1"):
        problems.append("DoSkip=%r" % values.get("doskip"))
    if wanted:
        for key in OPTION_KEYS:
            if values.get(key.lower()) != wanted[key]:
                problems.append("%s came back as %r, not %r" % (key, values.get(key.lower()),
                                                                wanted[key]))
    return problems


def write_options(path, wanted):
    """Puts the column options into the settings file, keeping everything else."""
    data = path.read_bytes().decode("latin-1") if path.is_file() else ""
    sections, _ = parse_ini(data.encode("latin-1")) if data else ([], None)
    sections = sections or []
    empty = next((lines for name, lines in sections if name == ""), None)
    if empty is None:
        empty = []
        sections.append(("", empty))
    for key in OPTION_KEYS:
        line = "%s=%s" % (key, wanted[key])
        for i, old in enumerate(empty):
            if old.partition("=")[0].lower() == key.lower():
                empty[i] = line
                break
        else:
            empty.append(line)
    out = "".join("[%s]\r\n%s\r\n" % (name, "".join(l + "\r\n" for l in lines))
                  for name, lines in sections)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(out.encode("latin-1"))


def message_boxes(pid, main):
    """The program's visible windows other than the main one: its message and
    error boxes (xdotool matches the main window's title too, so it is left
    out by its id)."""
    return [w for w in windows(".", pid) if w != main]


def close_boxes(pid, main, stats, rounds=4):
    """Closes every message box the program shows (OK is the default button)."""
    for _ in range(rounds):
        boxes = message_boxes(pid, main)
        if not boxes:
            return True
        for box in boxes:
            stats["boxes"] += 1
            subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"],
                           capture_output=True, timeout=10)
        time.sleep(0.2)
    return not message_boxes(pid, main)


def one_run(n, args, rng, texts, stats, work):
    settings = work / "config" / "PlixSoft" / "Tallovar" / "Tallovar.ini"
    wanted = {
        "SortIndex": str(column_option(rng)),
        "DoSkip": rng.choice(["0", "1"]),
        "SkipIndex": str(column_option(rng)),
        "Criteria": rng.choice(CRITERIA),
        "CompRefIndex": str(column_option(rng)),
    }
    write_options(settings, wanted)
    log = open(work / "program.log", "wb")
    env = dict(os.environ, XDG_CONFIG_HOME=str(work / "config"))
    proc = subprocess.Popen([args.program], env=env, stdout=log, stderr=subprocess.STDOUT,
                            cwd=work)
    trail = ["options %r" % wanted]

    def fail(reason):
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        log.close()
        keep = work / ("failed-run-%d" % n)
        keep.mkdir(exist_ok=True)
        shutil.copy(work / "program.log", keep / "program.log")
        if settings.is_file():
            shutil.copy(settings, keep / "Tallovar.ini")
        if (work / "stuck.png").is_file():
            shutil.move(work / "stuck.png", keep / "stuck.png")
        (keep / "steps.txt").write_text("\n".join(trail) + "\n" + reason + "\n")
        return "run %d: %s (see %s)" % (n, reason, keep)

    main = []
    deadline = time.time() + 30
    while not main and time.time() < deadline:
        if proc.poll() is not None:
            return fail("the program ended at start-up with status %s" % proc.returncode)
        main = windows("^Tallovar [0-9]", proc.pid)
        time.sleep(0.1)
    if not main:
        return fail("no window within 30 s")
    main = main[0]
    close_boxes(proc.pid, main, stats)  # a settings message at start-up

    for _ in range(args.actions):
        action = rng.choice(["paste", "paste", "collate", "collate", "copy", "select-copy"])
        trail.append(action)
        if action == "paste":
            text = texts()
            (work / "last-clipboard.bin").write_bytes(text)
            set_clipboard(text)
            keys = ["ctrl+v"]
        elif action == "collate":
            keys = ["alt+e", "sleep", "l"]
        elif action == "copy":
            keys = ["ctrl+c"]
        else:
            keys = ["ctrl+Home", "shift+Down", "shift+Right", "shift+Right", "ctrl+c"]
        for key in keys:
            if key == "sleep":
                time.sleep(0.3)
                continue
            subprocess.run(["xdotool", "windowfocus", "--sync", main, "key", "--clearmodifiers",
                            key], capture_output=True, timeout=10)
            time.sleep(0.05)
        time.sleep(0.15)
        if proc.poll() is not None:
            return fail("the program ended during %s with status %s" % (action, proc.returncode))
        if not close_boxes(proc.pid, main, stats):
            return fail("a message box would not close after %s" % action)
        if action.endswith("copy"):
            copied = read_clipboard()
            if copied is None:
                return fail("reading the clipboard after a copy hung")
            stats["copied"] += len(copied)
        stats[action] += 1

    trail.append("close")
    subprocess.run(["xdotool", "windowfocus", "--sync", main, "key", "--clearmodifiers", "ctrl+x"],
                   capture_output=True, timeout=10)
    deadline = time.time() + 60
    while proc.poll() is None and time.time() < deadline:
        close_boxes(proc.pid, main, stats, rounds=1)
        time.sleep(0.1)
    if proc.poll() is None:
        # Keep a picture of the state it is in, and see whether it is busy
        # (still working on the close) or waiting (the key never arrived).
        subprocess.run(["import", "-window", "root", str(work / "stuck.png")],
                       capture_output=True, timeout=30)
        busy = pathlib.Path("/proc/%d/stat" % proc.pid).read_text().split()[2] == "R"
        return fail("the program did not end within 60 s of Ctrl+X (%s)" %
                    ("busy" if busy else "idle: the key was lost or ignored"))
    log.close()
    output = (work / "program.log").read_bytes()
    if proc.returncode != 0:
        return fail("the program ended with status %s" % proc.returncode)
    if b"AddressSanitizer" in output or b"runtime error" in output:
        return fail("the sanitizers reported an error")
    problems = check_settings(settings, wanted)
    backup = settings.with_name("Tallovar.~ini")
    if n > 1:  # before that the backup is the file this script wrote
        problems += ["backup: " + p for p in check_settings(backup, None)]
    if problems:
        return fail("settings file: " + "; ".join(problems))
    stats["runs"] += 1
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=150)
    parser.add_argument("--actions", type=int, default=4)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--samples", type=pathlib.Path)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--latin1-criteria", action="store_true")
    args = parser.parse_args()
    if args.latin1_criteria:
        CRITERIA.append("\xe9")
    args.program = str(pathlib.Path(args.program).resolve())
    rng = random.Random(args.seed)
    texts = Texts(rng, args.samples)
    stats = {k: 0 for k in ("runs", "paste", "collate", "copy", "select-copy", "boxes", "copied")}
    failures = []
    started = time.time()
    for n in range(1, args.runs + 1):
        failure = one_run(n, args, rng, texts, stats, args.work)
        if failure:
            failures.append(failure)
            print(failure, flush=True)
        if n % 25 == 0:
            print("%d runs, %d failed, %.0f s" % (n, len(failures), time.time() - started),
                  flush=True)
    print("seed %d: %d runs (%d clean), %d pastes, %d collates, %d copies, %d block copies, "
          "%d message boxes closed, %d bytes copied, %.0f s" % (
              args.seed, args.runs, stats["runs"], stats["paste"], stats["collate"],
              stats["copy"], stats["select-copy"], stats["boxes"], stats["copied"],
              time.time() - started))
    if failures:
        print("%d runs failed" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
