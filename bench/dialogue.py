#!/usr/bin/env python3
"""Prints a piped dialogue of many cycles for the benchmarks, of a chosen shape, so that a figure
holds for more than bench/common.sh's one input: random units from the whole table, the answer y
and a final n.

  --layout line   a cycle a line: "123456.789 KB Mb y"
  --layout word   a word a line, as typed at the prompts
  --quantity short   1 to 3 integer digits, 0 to 1 decimals
  --quantity six     mostly 6 integer digits (some 1 to 5), 0 to 3 decimals
  --quantity long    10 to 15 integer digits, 0 to 4 decimals (up to 19 digits in all)
  --quantity huge    16 to 20 integer digits, 0 to 6 decimals (often past 19 digits)

Usage: bench/dialogue.py [--cycles N] [--layout line|word] [--quantity short|six|long|huge] [--seed S]
"""
import argparse
import json
import pathlib
import random

# The units as the tests know them.
LIST = pathlib.Path(__file__).resolve().parent.parent / "tests" / "units.json"
UNITS = [u["name"] for u in json.loads(LIST.read_text("utf-8"))["units"]]
SHAPES = {
    "short": ((1, 3), (0, 1)),
    "six": ((6, 6), (0, 3)),
    "long": ((10, 15), (0, 4)),
    "huge": ((16, 20), (0, 6)),
}


def digits(rng, count, first_nonzero):
    text = str(rng.randint(1, 9)) if first_nonzero else str(rng.randint(0, 9))
    return text + "".join(str(rng.randint(0, 9)) for _ in range(count - 1))


def quantity(rng, shape):
    (low, high), (fewest, most) = SHAPES[shape]
    whole = rng.randint(low, high)
    if shape == "six" and rng.random() < 0.2:
        whole = rng.randint(1, 5)
    text = digits(rng, whole, True)
    decimals = rng.randint(fewest, most)
    if decimals:
        text += "." + digits(rng, decimals, False)
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cycles", type=int, default=20000)
    parser.add_argument("--layout", choices=["line", "word"], default="line")
    parser.add_argument("--quantity", choices=sorted(SHAPES), default="six")
    parser.add_argument("--seed", type=int, default=29)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    separator = " " if args.layout == "line" else "\n"
    lines = []
    for i in range(args.cycles):
        answer = "y" if i + 1 < args.cycles else "n"
        words = [quantity(rng, args.quantity), rng.choice(UNITS), rng.choice(UNITS), answer]
        lines.append(separator.join(words) + "\n")
    print("".join(lines), end="")


if __name__ == "__main__":
    main()
