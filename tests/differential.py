#!/usr/bin/env python3
"""Differential test: konverter against an exact oracle on generated dialogues.

A seeded generator writes dialogues over every pair of the units of units.json, with quantities
of every shape users type and every shape that is hard for number code (long mantissas times
powers of ten, exact ties at two decimals and their neighbours, products past the double range,
subnormal products, negative zero, values that overflow or underflow on reading). The expected
bytes come from exact rational and decimal arithmetic (fractions, decimal) and correctly rounded
conversion to double, not from the program's own code. Runs the command given after `--` on each
dialogue and compares the bytes and the exit status; a failure prints the seed, the input and the
first differing line. The seed is new on every run unless --seed is given, so that a failing seed
can be replayed.

Usage: differential.py [--seed N] [--runs R] [--cycles C] [--crlf] [--utf8] [--cases FILE]
                       -- command...

--cases keeps the generated dialogues and the oracle's answers in FILE (with --seed), and reads
them from there when FILE holds the same seed and shape: the oracle's arithmetic done once for
many runs of changed programs, as mutation testing does.
"""

import argparse
import json
import math
import pathlib
import random
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, Context, Decimal
from fractions import Fraction

HERE = pathlib.Path(__file__).parent
# The units as the tests know them: each name's size in bits as a power of two.
UNITS = {u["name"]: u["exponent"]
         for u in json.loads((HERE / "units.json").read_text("utf-8"))["units"]}
NAMES = list(UNITS)
DBL_MAX = Fraction(float.fromhex("0x1.fffffffffffffp1023"))

# The program's texts, from the golden file that the other scripts and the browser tests share.
TEXTS = json.loads((HERE / "dialogue.json").read_text("ascii"))["texts"]
BANNER = TEXTS["banner"]
ASK_QUANTITY = TEXTS["askQuantity"]
ASK_UNIT = TEXTS["askUnit"]
ECHO, ECHO_END = TEXTS["echo"], TEXTS["echoEnd"]
SAME, RESULT_END = TEXTS["same"], TEXTS["resultEnd"]
QUESTION = TEXTS["question"]
REPRIMAND = TEXTS["reprimand"]
UNKNOWN = TEXTS["unknown"]


# --- The oracle: what konverter must write, from exact arithmetic ---------------------------

def read_quantity(text):
    """The double that the decimal `text` denotes (correctly rounded), or None when it is out of
    the double's range: overflow, or a nonzero value too small to be anything but zero."""
    exact = Fraction(text)
    negative = text.startswith("-")
    if abs(exact) > DBL_MAX:
        # Past DBL_MAX + half an ulp it rounds to infinity; below, to DBL_MAX.
        if abs(exact) >= DBL_MAX + Fraction(2) ** 970:
            return None
        return -float(DBL_MAX) if negative else float(DBL_MAX)
    value = exact.numerator / exact.denominator  # int / int rounds correctly in Python
    if value == 0 and exact != 0:
        return None
    return -0.0 if negative and value == 0 else value


def fixed2(exact, negative):
    """Two decimals, every integer digit, halfway rounded to even on the exact value."""
    hundredths = round(abs(exact) * 100)  # round() of a Fraction: half to even
    return ("-" if negative else "") + f"{hundredths // 100}.{hundredths % 100:02d}"


def general6(x):
    """%g with six significant digits, as C's printf writes it."""
    if x == 0:
        return "-0" if math.copysign(1, x) < 0 else "0"
    rounded = Context(prec=6, rounding=ROUND_HALF_EVEN).plus(Decimal(x))  # Decimal(x) is exact
    exponent = rounded.adjusted()
    sign = "-" if rounded < 0 else ""
    if -4 <= exponent < 6:
        text = format(abs(rounded), f".{5 - exponent}f")
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        return sign + text
    digits = "".join(map(str, rounded.as_tuple().digits)).rstrip("0")
    mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    return f"{sign}{mantissa}e{'+' if exponent >= 0 else '-'}{abs(exponent):02d}"


def negative(x):
    return math.copysign(1, x) < 0


def product_text(x, source, target):
    """x times the factor, in two decimals: the rounded double product, or past the double's
    range the exact product."""
    exact = Fraction(x) * Fraction(2) ** (UNITS[source] - UNITS[target])
    if abs(exact) > DBL_MAX:
        return fixed2(exact, negative(x))
    product = exact.numerator / exact.denominator
    return fixed2(Fraction(product), negative(x))  # a factor is positive: the sign is x's


class Run:
    """One dialogue: the input typed and the output and exit status the oracle expects."""

    def __init__(self):
        self.input = []
        self.out = [BANNER]
        self.status = None
        self.arv = 0.0
        self.laiend = ""
        self.first = True
        self.cycles = []  # (where the cycle's output starts, what was typed for it)

    def mark(self, typed):
        self.cycles.append((sum(map(len, self.out)), typed))
        self.input.append(typed)

    def typed_at(self, offset):
        """What was typed for the cycle whose output holds byte `offset`."""
        typed = "(the banner)"
        for start, text in self.cycles:
            if start <= offset:
                typed = text
        return typed

    def echo(self, x):
        return general6(x) if self.first else fixed2(Fraction(x), negative(x))

    def cycle(self, quantity, source, target):
        """A cycle whose quantity reads: the conversion, then the question."""
        x = read_quantity(quantity)
        assert x is not None, quantity
        self.mark(f"{quantity} {source} {target}")
        self.out.append(f"{ASK_QUANTITY}{ASK_UNIT}{ECHO}{self.echo(x)}{source}{ECHO_END}{ASK_UNIT}")
        self.first = False
        self.out.append(f"{fixed2(Fraction(x), negative(x))}{source}{SAME}"
                        f"{product_text(x, source, target)}{target}{RESULT_END}{QUESTION}")
        self.arv, self.laiend = x, source

    def answer(self, word, status):
        self.input.append(word + "\n")
        if status == 1:
            self.status = 1
        elif status == 0:
            self.out.append(REPRIMAND)
            self.status = 0

    def failed_quantity(self, quantity):
        """A quantity that cannot be read ends the run: the cycle shows what it still holds."""
        assert read_quantity(quantity) is None, quantity
        self.mark(f"{quantity} KB B y\n")
        self.out.append(f"{ASK_QUANTITY}{ASK_UNIT}{ECHO}{self.echo(self.arv)}{self.laiend}"
                        f"{ECHO_END}{ASK_UNIT}{UNKNOWN}{QUESTION}{REPRIMAND}")
        self.status = 0


# --- The generator: quantities of every shape -------------------------------------------------

def exact_decimal(x):
    """The exact decimal text of a double (no exponent, every digit)."""
    return format(Decimal(x), "f")


def digits(rng, count):
    return str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(count - 1))


def near_midpoint(rng):
    """m * 10^e (m < 2^53, e <= 22) within 2^-12 of an ulp of a midpoint between two doubles:
    arithmetic in a wider format (x87: 64-bit mantissas) rounds it to the midpoint first and
    then, to even, half the time to the wrong double."""
    while True:
        e = rng.randint(6, 22)
        five = 5 ** e  # m * 10^e = m * 5^e * 2^e: the bits of m * 5^e decide the rounding
        m = rng.randint(2 ** 40, 2 ** 53)
        tail_bits = (m * five).bit_length() - 53  # the bits below the double's 53
        if tail_bits < 13 or tail_bits > 52:
            continue
        low = 1 << tail_bits
        tail = low // 2 + rng.randint(-(low >> 12), low >> 12)
        # The low bits of m chosen so that m * 5^e ends in `tail` (5^e is odd: invertible).
        m = (m & ~(low - 1)) | (tail * pow(five, -1, low)) % low
        if 0 < m < 2 ** 53 and (m * five).bit_length() - 53 == tail_bits:
            return f"{m}e{e}"


def conversion(rng):
    """A quantity text of a randomly chosen shape, and the units to convert it from and to."""
    source, target = rng.choice(NAMES), rng.choice(NAMES)
    k = UNITS[source] - UNITS[target]
    sign = rng.choice(["", "", "", "-", "+"])
    shape = rng.randrange(11)
    if shape == 0:  # an integer as users type it
        n = rng.choice([rng.randint(0, 1000), rng.randint(0, 10 ** rng.randint(1, 25))])
        return sign + str(n), source, target
    if shape == 1:  # a decimal with 1 to 20 significant digits
        d = digits(rng, rng.randint(1, 20))
        point = rng.randint(0, len(d))
        text = d[:point] + "." + d[point:]
        if text.startswith(".") and rng.random() < 0.5:
            text = "0" + text
        return sign + text, source, target
    if shape == 2:  # exponent form, anywhere in the double's range
        e = rng.randint(-320, 300)
        e_sign = rng.choice(["", "+"]) if e >= 0 else ""
        text = f"{digits(rng, rng.randint(1, 17))}{rng.choice('eE')}{e_sign}{e}"
        return sign + text, source, target
    if shape == 3:  # 15 to 19 digits times 10^1..10^22, or such a value next to a midpoint
        if rng.random() < 0.5:
            return f"{sign}{digits(rng, rng.randint(15, 19))}e{rng.randint(1, 22)}", source, target
        return sign + near_midpoint(rng), source, target
    if shape == 4:  # up to 2^53 times 10^1..10^22, written out in full
        return f"{sign}{rng.randint(1, 2 ** 53)}{'0' * rng.randint(1, 22)}", source, target
    if shape in (5, 6):  # a product exactly halfway between hundredths, or a neighbour of one
        tie = rng.randint(0, 10 ** rng.randint(0, 12)) + rng.choice([0.125, 0.375, 0.625, 0.875])
        if shape == 6:
            tie = math.nextafter(tie, rng.choice([math.inf, -math.inf]))
        x = tie / 2.0 ** k
        text = exact_decimal(x) if rng.random() < 0.5 else repr(x)
        return ("-" if sign == "-" else "") + text, source, target
    if shape == 7:  # a product past the double range (or just inside it): from a larger unit
        if k <= 0:
            source, target, k = target, source, -k
        x = rng.uniform(math.ldexp(1.0, 1023 - k), float(DBL_MAX))
        return sign.replace("+", "") + repr(x), source, target
    if shape == 8:  # a subnormal or tiny product
        x = rng.uniform(0, 1) * math.ldexp(1.0, rng.randint(-1074, -1000) + max(k, 0))
        return sign.replace("+", "") + repr(x), source, target
    if shape == 9:  # zero, and negative zero, in several spellings
        zero = rng.choice(["0", "-0", "-0.0", "+0.000", "0e5", "-0E-7", ".0", "0."])
        return zero, source, target
    # the edges of the double's range
    edge = rng.choice(["1.7976931348623157e308", "-1.7976931348623157e308",
                       "4.9406564584124654e-324", "2.2250738585072014e-308",
                       "2.4703282292062328e-324", "1e-310", "1.7976931348623158e308",
                       "9007199254740993", "18446744073709551617"])
    return edge, source, target


def unreadable(rng):
    """A quantity out of the double's range."""
    return rng.choice(["1e400", "-1e309", "1.7976931348623159e308", "1e-400", "-2e-325",
                       "2.4703282292062327e-324", "1" + "0" * 400,
                       f"{rng.randint(1, 9)}e{rng.randint(309, 400)}",
                       f"-{rng.randint(1, 9)}e-{rng.randint(325, 400)}"])


def generate(rng, cycles):
    run = Run()
    for _ in range(cycles):
        text, source, target = conversion(rng)
        if read_quantity(text) is None:  # an exponent form out of range: not for this cycle
            continue
        run.cycle(text, source, target)
        run.input.append(rng.choice(["y", "Y"]) + "\n")
    if run.input:
        run.input.pop()
    ending = rng.randrange(4)
    if ending == 0:
        run.answer(rng.choice(["n", "N"]), 1)
    elif ending == 1:
        run.answer(rng.choice(["x", "yes", "no"]), 0)
    elif ending == 2:
        run.answer("", 0)  # the input ends at the question
    else:
        run.input.append("y\n")
        run.failed_quantity(unreadable(rng))
    return run


# --- Running and comparing --------------------------------------------------------------------

def first_difference(actual, expected):
    """The number of the first line that differs, the offset where it starts in `expected`, and
    the two lines."""
    a, e = actual.split(b"\n"), expected.split(b"\n")
    offset = 0
    for i in range(max(len(a), len(e))):
        x = a[i] if i < len(a) else b"(nothing)"
        y = e[i] if i < len(e) else b"(nothing)"
        if x != y:
            return i + 1, offset, x, y
        offset += len(y) + 1
    return 0, 0, b"", b""


def dialogues(seed, runs, cycles, cases):
    """The seed's `runs` dialogues of `cycles` cycles, from the file `cases` when it holds them."""
    shape = {"seed": seed, "runs": runs, "cycles": cycles}
    if cases and cases.exists():
        kept = json.loads(cases.read_text("utf-8"))
        if kept["shape"] == shape:
            for fields in kept["runs"]:
                run = Run()
                run.input, run.out, run.status = fields["input"], fields["out"], fields["status"]
                run.cycles = [tuple(c) for c in fields["cycles"]]
                yield run
            return
    rng = random.Random(seed)
    if not cases:
        for _ in range(runs):
            yield generate(rng, cycles)
        return
    made = [generate(rng, cycles) for _ in range(runs)]
    cases.write_text(json.dumps({"shape": shape, "runs": [
        {"input": r.input, "out": r.out, "status": r.status, "cycles": r.cycles}
        for r in made]}), "utf-8")
    yield from made


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cycles", type=int, default=1000, help="cycles per run")
    parser.add_argument("--crlf", action="store_true", help="expect CR LF line ends (Windows)")
    parser.add_argument("--utf8", action="store_true",
                        help="type and expect UTF-8 (a UTF-8 terminal, the web page)")
    parser.add_argument("--cases", type=pathlib.Path, default=None,
                        help="keep the dialogues here, and read them from here next time")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    if args.cases and args.seed is None:
        parser.error("--cases needs --seed")
    encoding = "utf-8" if args.utf8 else "latin-1"
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(2 ** 32)
    print(f"differential: seed {seed}, {args.runs} runs of {args.cycles} cycles: "
          f"{' '.join(args.command)}", flush=True)
    total = 0
    for number, run in enumerate(dialogues(seed, args.runs, args.cycles, args.cases), 1):
        data = " ".join(run.input).encode(encoding)
        expected = "".join(run.out).encode(encoding)
        if args.crlf:
            expected = expected.replace(b"\n", b"\r\n")
        got = subprocess.run(args.command, input=data, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=600)
        total += len(run.cycles)
        if got.stdout != expected or got.returncode != run.status:
            line, offset, actual, wanted = first_difference(got.stdout, expected)
            print(f"FAILED: seed {seed}, run {number}: exit status {got.returncode}, "
                  f"expected {run.status}")
            print(f"first different output line, {line}:\n  got:      {actual!r}\n"
                  f"  expected: {wanted!r}")
            print(f"typed for that cycle: {run.typed_at(offset).strip()[:400]}")
            banner = BANNER.encode(encoding).replace(b"\n", b"\r\n" if args.crlf else b"\n")
            at = next((i for i, (a, b) in enumerate(zip(got.stdout, expected)) if a != b),
                      min(len(got.stdout), len(expected)))
            if at <= len(banner):
                print("(the output differs in or right after the banner: texts.banner in "
                      "tests/dialogue.json)")
            print(f"replay: {sys.argv[0]} --seed {seed} --runs {args.runs} --cycles {args.cycles}"
                  f"{' --crlf' if args.crlf else ''}{' --utf8' if args.utf8 else ''} -- "
                  f"{' '.join(args.command)}")
            return 1
    print(f"differential: all {args.runs} runs byte for byte right ({total} cycles)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
