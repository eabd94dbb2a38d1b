#!/usr/bin/env python3
"""Writes a made-up parts list for the side-by-side benchmark.

One component per line, 8 tab-separated fields, every line ended with CR LF:

  0 reference     unique (R1, C1, U1, ... numbered per prefix)
  1 value         the grouping key: about one distinct value per 10 lines,
                  popularity Zipf-like (rank k drawn with weight 1/k), so the
                  most used value holds several percent of all lines; about 5%
                  of the lines spell it in other case or with blanks around it
  2 footprint
  3 fitted        "NF" on about 5% of the lines, else empty
  4 maker, 5 part number, 6 description, 7 supplier

Every distinct value appears at least once, so a list of N lines holds
N / 10 values; the number of groups a collate must produce (values with at
least one line not marked NF, compared trimmed and without ASCII case) is
printed on standard error and written beside the list as FILE.groups, with
the size of the largest group.

Only random.random() is used, whose sequence Python keeps stable for a given
seed, so the same seed writes the same bytes on every Python 3.
"""

import argparse
import bisect
import random
import sys

E96 = [
    "1.00", "1.02", "1.05", "1.07", "1.10", "1.13", "1.15", "1.18", "1.21", "1.24", "1.27", "1.30",
    "1.33", "1.37", "1.40", "1.43", "1.47", "1.50", "1.54", "1.58", "1.62", "1.65", "1.69", "1.74",
    "1.78", "1.82", "1.87", "1.91", "1.96", "2.00", "2.05", "2.10", "2.15", "2.21", "2.26", "2.32",
    "2.37", "2.43", "2.49", "2.55", "2.61", "2.67", "2.74", "2.80", "2.87", "2.94", "3.01", "3.09",
    "3.16", "3.24", "3.32", "3.40", "3.48", "3.57", "3.65", "3.74", "3.83", "3.92", "4.02", "4.12",
    "4.22", "4.32", "4.42", "4.53", "4.64", "4.75", "4.87", "4.99", "5.11", "5.23", "5.36", "5.49",
    "5.62", "5.76", "5.90", "6.04", "6.19", "6.34", "6.49", "6.65", "6.81", "6.98", "7.15", "7.32",
    "7.50", "7.68", "7.87", "8.06", "8.25", "8.45", "8.66", "8.87", "9.09", "9.31", "9.53", "9.76",
]
E12 = ["1.0", "1.2", "1.5", "1.8", "2.2", "2.7", "3.3", "3.9", "4.7", "5.6", "6.8", "8.2"]
SIZES = ["0402", "0603", "0805", "1206"]
METRIC = {"0402": "1005", "0603": "1608", "0805": "2012", "1206": "3216"}
WATTS = {"0402": "1/16W", "0603": "1/10W", "0805": "1/8W", "1206": "1/4W"}
TOLERANCES = ["1%", "5%", "0.1%"]
VOLTAGES = ["6.3V", "10V", "16V", "25V", "50V", "100V"]
DIELECTRICS = ["X7R", "X5R", "C0G"]
RES_MAKERS = [("Yageo", "RC{s}FR-07{v}L"), ("Vishay Dale", "CRCW{s}{v}FKED"),
              ("Panasonic", "ERJ-2RKF{v}X"), ("Bourns", "CR{s}-FX-{v}ELF")]
CAP_MAKERS = [("Murata", "GRM{s}R7{v}KA88D"), ("Samsung Electro-Mechanics", "CL{s}B{v}KO5NNNC"),
              ("TDK", "C{s}X7R{v}K050BC"), ("KEMET", "C{s}C{v}K4RACTU")]
IC_MAKERS = [("Texas Instruments", "TPS", "SOIC-8", "IC REG LINEAR"),
             ("Analog Devices", "ADP", "MSOP-10", "IC OPAMP RRIO"),
             ("STMicroelectronics", "STM", "LQFP-48", "IC MCU 32BIT FLASH"),
             ("Microchip Technology", "MCP", "SOT-23-5", "IC EEPROM SERIAL"),
             ("Nexperia", "74LVC", "TSSOP-14", "IC GATE LOGIC")]
SUPPLIERS = ["Digi-Key", "Mouser", "Farnell", "LCSC", "RS Components"]


def resistor(j):
    m, j = E96[j % 96], j // 96
    decade, j = j % 7, j // 7
    tol, j = TOLERANCES[j % 3], j // 3
    size = SIZES[j % 4]
    digits = m.replace(".", "")
    mantissa = float(m) * 10 ** (decade % 3)
    text = f"{mantissa:g}"
    unit = "RkM"[decade // 3]
    value = f"{text}{unit} {tol} {size}"
    maker, pattern = RES_MAKERS[(j // 4) % len(RES_MAKERS)]
    part = pattern.format(s=size, v=digits + unit)
    desc = f"RES SMD {text}{unit} OHM {tol} {WATTS[size]} {size}"
    footprint = f"Resistor_SMD:R_{size}_{METRIC[size]}Metric"
    return "R", value, footprint, maker, part, desc


def capacitor(j):
    m, j = E12[j % 12], j // 12
    decade, j = j % 9, j // 9
    volt, j = VOLTAGES[j % 6], j // 6
    diel, j = DIELECTRICS[j % 3], j // 3
    size = SIZES[j % 4]
    picofarads = float(m) * 10 ** decade
    if picofarads < 1000:
        text = f"{picofarads:g}pF"
    elif picofarads < 1e6:
        text = f"{picofarads / 1000:g}nF"
    else:
        text = f"{picofarads / 1e6:g}uF"
    value = f"{text} {volt} {diel} {size}"
    maker, pattern = CAP_MAKERS[(j // 4) % len(CAP_MAKERS)]
    part = pattern.format(s=size, v=m.replace(".", "") + str(decade))
    desc = f"CAP CER {text.upper()} {volt} {diel} {size}"
    footprint = f"Capacitor_SMD:C_{size}_{METRIC[size]}Metric"
    return "C", value, footprint, maker, part, desc


def integrated(j):
    maker, family, package, desc = IC_MAKERS[j % len(IC_MAKERS)]
    number = 1000 + j // len(IC_MAKERS)
    value = f"{family}{number}"
    part = f"{value}ID{package.split('-')[0]}R"
    footprint = f"Package:{package}"
    return "U", value, footprint, maker, part, f"{desc} {package}"


CAPACITORS = 12 * 9 * 6 * 3 * 4
PASSIVES = 2 * CAPACITORS  # resistors and capacitors interleaved, as many of each


def component(rank):
    """The fixed fields of the value of this popularity rank (0 = most used)."""
    if rank < PASSIVES:
        if rank % 2 == 0:
            return resistor(rank // 2)
        return capacitor(rank // 2)
    return integrated(rank - PASSIVES)


def respelled(value, r):
    """The same value in other case or with blanks around it."""
    kind = int(r * 6)
    if kind == 0:
        other = value.lower()
    elif kind == 1:
        other = value.upper()
    elif kind == 2:
        other = value.swapcase()
    elif kind == 3:
        other = " " + value
    elif kind == 4:
        other = value + " "
    else:
        other = "  " + value.lower() + " "
    return other if other != value else " " + value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lines", type=int, help="number of lines")
    parser.add_argument("output", help="file to write")
    parser.add_argument("--seed", type=int, default=20240607)
    parser.add_argument("--groups", type=int, default=0,
                        help="distinct values (default: lines / 10)")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    rand = rng.random
    n = args.lines
    values = args.groups or max(1, n // 10)

    # Each value once, then the rest by Zipf-like popularity; then shuffled so
    # that a value's first line lands anywhere in the file.
    total = 0.0
    cumulative = []
    for k in range(values):
        total += 1.0 / (k + 1)
        cumulative.append(total)
    ranks = list(range(values))
    ranks.extend(min(bisect.bisect_left(cumulative, rand() * total), values - 1)
                 for _ in range(n - values))
    for i in range(len(ranks) - 1, 0, -1):
        j = int(rand() * (i + 1))
        ranks[i], ranks[j] = ranks[j], ranks[i]

    fixed = [component(k) for k in range(values)]
    if len({c[1].lower() for c in fixed}) != values:
        sys.exit("generate.py: two values fold to the same key")
    tails = []
    for k, (prefix, value, footprint, maker, part, desc) in enumerate(fixed):
        supplier = SUPPLIERS[k % len(SUPPLIERS)]
        order = f"{supplier} {100 + k % 900}-{part}-ND"
        tails.append(("\t" + footprint, f"\t{maker}\t{part}\t{desc}\t{order}\r\n"))

    counters = {"R": 0, "C": 0, "U": 0}
    kept = [0] * values
    out = []
    with open(args.output, "w", newline="", encoding="ascii") as f:
        for rank in ranks:
            prefix, value = fixed[rank][0], fixed[rank][1]
            counters[prefix] += 1
            if rand() < 0.05:
                value = respelled(value, rand())
            if rand() < 0.05:
                marker = "\tNF"
            else:
                marker = "\t"
                kept[rank] += 1
            footprint, tail = tails[rank]
            out.append(f"{prefix}{counters[prefix]}\t{value}{footprint}{marker}{tail}")
            if len(out) == 65536:
                f.write("".join(out))
                out.clear()
        f.write("".join(out))

    groups = sum(1 for c in kept if c)
    largest = max(kept)
    with open(args.output + ".groups", "w", encoding="ascii") as f:
        f.write(f"{groups} {largest}\n")
    print(f"{args.output}: {n} lines, {groups} groups, largest {largest}", file=sys.stderr)


if __name__ == "__main__":
    main()
