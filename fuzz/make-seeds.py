#!/usr/bin/env python3
"""Writes seed inputs for the fuzz targets from the sample parts lists and
module-position files: the first lines of each file, in the input layout each
target reads (see fuzz/FuzzSupport.h: one byte giving the number of control
bytes, the control bytes, then the payload).

Usage: make-seeds.py SAMPLES_DIR OUT_DIR
"""

import pathlib
import sys

MAX_SEED = 4000  # the targets run with -max_len=4096

# Sample parts lists: (file, reference column, value column), from SOURCES.md.
PARTS_LISTS = [
    ("partslists/iisisethernet-IIsiSEthernet.tab", 0, 1),
    ("partslists/tillitis-tp1-bom.tab", 0, 2),
    ("partslists/ulx3s-bottom-pos.tab", 0, 1),
    ("partslists/ulx3s-bom_3.0.3_bot.tab", 1, 4),
    ("partslists/ulx3s-ulx3s_bom.tab", 3, 4),
]

# Parts lists with the module-position file of the same board.
PAIRS = [
    ("partslists/ulx3s-bottom-pos.tab", "pos/ulx3s-bottom.pos", 0),
    ("partslists/tillitis-tp1-bom.tab", "pos/tillitis-tp1-top.pos", 0),
    ("partslists/iisisethernet-IIsiSEthernet.tab", "pos/iisisethernet-top.pos", 0),
    ("fixtures/values-with-spaces.tab", "fixtures/values-with-spaces.pos", 0),
]
POS_ONLY = ["fixtures/header-only-v4.pos", "fixtures/header-only-v6.pos",
            "fixtures/values-with-spaces.pos"]


def small_column(k):
    """The option byte that names column k (fuzz/FuzzSupport.h, ColumnFromByte)."""
    return 8 * k + 3


def options(ref, sort, skip=None, criteria=0):
    """The four option bytes; skip None leaves Skip unticked."""
    skip_byte = 0 if skip is None else (small_column(skip) << 1) | 1
    return bytes([small_column(ref), small_column(sort), skip_byte & 0xFF, criteria])


def head_lines(data, count, limit):
    """The first lines of data (line ends kept), no more than limit bytes."""
    lines = data.splitlines(keepends=True)[:count]
    out = b""
    for line in lines:
        if len(out) + len(line) > limit:
            break
        out += line
    return out


def seed(control, payload):
    data = bytes([len(control)]) + control + payload
    return data[:MAX_SEED]


def pos_excerpt(data, records, limit):
    """The comment block, a few records and the trailer of a .pos file."""
    lines = data.splitlines(keepends=True)
    comments = 0
    while comments < len(lines) and lines[comments].startswith(b"#"):
        comments += 1
    body = lines[comments:]
    picked = lines[:comments] + body[: max(0, min(records, len(body) - 1))] + body[-1:]
    return b"".join(picked)[:limit]


def main():
    samples = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    if not samples.is_dir():
        print(f"make-seeds: no samples at {samples}, only the checked-in seeds are used")
        return

    def write(target, name, data):
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)

    for path, ref, value in PARTS_LISTS:
        data = (samples / path).read_bytes()
        name = pathlib.Path(path).stem
        text = head_lines(data, 40, MAX_SEED - 8)
        write("fuzz_split_fields", name, head_lines(data, 20, MAX_SEED))
        write("fuzz_tab_file", name, seed(b"", text))
        write("fuzz_copy_text", name, seed(b"", text))
        write("fuzz_paste", name, seed(options(ref, value), text))
        write("fuzz_paste", name + "-skip", seed(options(ref, value, skip=value + 1), text))
        write("fuzz_collate", name, seed(options(ref, value), text))
        write("fuzz_collate", name + "-skip", seed(options(ref, value, skip=value + 1), text))

    for parts, pos, ref in PAIRS:
        table = head_lines((samples / parts).read_bytes(), 25, 2000)
        records = pos_excerpt((samples / pos).read_bytes(), 15, MAX_SEED - len(table) - 8)
        name = pathlib.Path(pos).stem
        write("fuzz_module_positions", name, seed(options(ref, 1), table + b"\f" + records))
        # Paste the list, import the positions, collate, copy (command bytes 0,
        # 1, 2, 3, each followed by its four option bytes).
        steps = (b"\x00" + options(ref, 1) + b"\x01" + options(ref, 1) + b"\x02" +
                 options(ref, 1) + b"\x03" + options(ref, 1))
        write("fuzz_commands", name, seed(steps, table + b"\f" + records))
    for pos in POS_ONLY:
        data = pos_excerpt((samples / pos).read_bytes(), 15, MAX_SEED - 8)
        write("fuzz_module_positions", pathlib.Path(pos).stem + "-alone", seed(b"", data))


if __name__ == "__main__":
    main()
