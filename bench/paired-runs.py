#!/usr/bin/env python3
"""Whole-process timing of two kovsolve programs side by side.

    python3 bench/paired-runs.py BEFORE AFTER [RUNS] [--instructions]

Writes the large-system problems of kov_vs_kinsol (chain, independent, dense,
grid) and a one-line text, runs BEFORE and AFTER in alternation RUNS times
(7 unless given) on each, and prints a table of median wall-clock seconds and
peak resident memory (MiB) of each; --instructions adds the instructions of
one run of each under callgrind, which a busy machine does not disturb.
Both programs must print the same values."""
import os, re, statistics, subprocess, sys, tempfile, time


def chain(n):
    lines = []
    for i in range(1, n + 1):
        t = f"x[{i}]^3 + 2*x[{i}]"
        if i > 1: t += f" - 0.5*x[{i-1}]"
        if i < n: t += f" - 0.5*x[{i+1}]"
        lines.append(t + " = 1")
    return lines


def independent(n):
    return [f"x_{i} + 0.1*x_{i}^2 = {i}" for i in range(1, n + 1)]


def dense(n):
    lines = []
    for i in range(1, n + 1):
        t = f"x[{i}]^2 + 10*x[{i}]"
        for j in range(1, n + 1):
            t += " + %g*x[%d]" % (0.001 * (1 + (i * j) % 10), j)
        lines.append(t + " = %g" % (i / 10.0))
    return lines


def grid(side):
    lines = []
    for i in range(1, side * side + 1):
        a, b = (i - 1) // side, (i - 1) % side
        nb = []
        if a > 0: nb.append((a - 1) * side + b)
        if a < side - 1: nb.append((a + 1) * side + b)
        if b > 0: nb.append(a * side + b - 1)
        if b < side - 1: nb.append(a * side + b + 1)
        t = " + ".join(f"T[{k // side + 1},{k % side + 1}]" for k in nb)
        me = f"T[{a + 1},{b + 1}]"
        t += f" - {len(nb)}*{me} + 0.01"
        if len(nb) < 4: t += f" - {4 - len(nb)}*({me}^4 - 1)"
        lines.append(t + " = 0")
    return lines


PROBLEMS = [("one line x = 1", ["x = 1"]), ("chain 1,000", chain(1000)), ("chain 10,000", chain(10000)),
            ("chain 12,000", chain(12000)), ("independent 10,000", independent(10000)),
            ("dense 50", dense(50)), ("dense 100", dense(100)), ("dense 200", dense(200)),
            ("grid 60 x 60", grid(60)), ("grid 100 x 100", grid(100))]


def run(program, text):
    start = time.perf_counter()
    out = subprocess.run([program, text], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return time.perf_counter() - start, out


def peak_mib(program, text):
    r = subprocess.run(["/usr/bin/time", "-f", "%M", program, text], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    return int(r.stderr.strip().splitlines()[-1]) / 1024


def instructions(program, text):
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, text],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    return int(m.group(1)) if m else 0


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    count = "--instructions" in sys.argv
    before, after = args[0], args[1]
    runs = int(args[2]) if len(args) > 2 else 7
    folder = tempfile.mkdtemp(prefix="paired_runs_")
    print(f"medians of {runs} paired runs; load average {os.getloadavg()[0]:.1f}")
    print("| problem | before s | after s | after/before | before MiB | after MiB |"
          + (" before instructions | after instructions |" if count else ""))
    print("|---|---|---|---|---|---|" + ("---|---|" if count else ""))
    for label, lines in PROBLEMS:
        text = os.path.join(folder, re.sub(r"\W+", "_", label) + ".txt")
        with open(text, "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        tb, ta = [], []
        outs = set()
        for _ in range(runs):
            w, o = run(before, text); tb.append(w); outs.add(("b", o))
            w, o = run(after, text); ta.append(w); outs.add(("a", o))
        same = len({o for _, o in outs}) == 1
        mb, ma = statistics.median(tb), statistics.median(ta)
        row = (f"| {label} | {mb:.4f} | {ma:.4f} | {ma / mb:.2f} | {peak_mib(before, text):.1f} | "
               f"{peak_mib(after, text):.1f} |")
        if count:
            row += f" {instructions(before, text) / 1e6:.1f} M | {instructions(after, text) / 1e6:.1f} M |"
        if not same:
            row += " OUTPUTS DIFFER"
        print(row, flush=True)


if __name__ == "__main__":
    main()
