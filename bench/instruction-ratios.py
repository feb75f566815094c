#!/usr/bin/env python3
"""Instructions of two kovsolve programs on the same problems, and their ratio.

    python3 bench/instruction-ratios.py BEFORE AFTER
    python3 bench/instruction-ratios.py --build COMMIT [--tree DIR] AFTER

Counts the instructions of one whole kovsolve process per problem under
`valgrind --tool=callgrind` (a count a busy machine does not disturb, unlike
a time) for BEFORE and AFTER, and prints them with AFTER/BEFORE and the
ratio each problem is held to. --build COMMIT makes BEFORE: it checks COMMIT
out in a git worktree of its own (DIR, /tmp/kovsolve-COMMIT unless given;
one already there is reused) and builds its kovsolve there (KOV_JOBS as
scripts/build.sh reads it). The exit status is 1 when a ratio is above its
limit, 2 on misuse.

The problems: the chain of 10,000 cubic equations, the dense 200 and the
heat conduction on a 60 x 60 grid with radiation at its edges (the large
systems of bench/paired-runs.py), 500 water states
`T = Temperature(Steam_IAPWS, h=..., P=...)` (the texts of the Steam500
benchmark) and one cold ammonia liquid by its enthalpy and entropy."""
import os, re, runpy, subprocess, sys, tempfile, types

HERE = os.path.dirname(os.path.abspath(__file__))


def paired_runs():
    """The problem generators of bench/paired-runs.py, read as a module."""
    return types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "paired-runs.py"), run_name="paired_runs"))


def steam500():
    # As bench_properties.cpp writes it: 25 pressures from 10 kPa to 50 MPa
    # by equal ratios, 20 enthalpies from 100 to 3800 kJ/kg, six digits each.
    lines = ["$UnitSystem SI Mass K kPa kJ"]
    k = 1
    for i in range(25):
        p = 10 * 5000.0 ** (i / 24)
        for j in range(20):
            h = 100 + 3700 * j / 19
            lines.append(f"T_{k} = Temperature(Steam_IAPWS, h={h:.6g}, P={p:.6g})")
            k += 1
    return lines


def problems():
    pr = paired_runs()
    return [("chain 10,000", pr.chain(10000), 1.05),
            ("dense 200", pr.dense(200), 1.05),
            ("heat 60 x 60 with radiation", pr.grid(60), 1.05),
            ("500 Temperature(Steam_IAPWS, h, P)", steam500(), 1.02),
            ("Temperature(Ammonia, h, s)",
             ["T = Temperature(Ammonia, h=-141.0241202612315, s=-0.46074795529132834)"], 1.2)]


def instructions(program, text):
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program, text],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    if not m:
        sys.exit(f"instruction-ratios: no count from {program} on {text}:\n{r.stderr[-2000:]}")
    return int(m.group(1)), r.returncode


def build(commit, tree):
    root = subprocess.run(["git", "-C", HERE, "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE,
                          text=True, check=True).stdout.strip()
    if not os.path.isdir(tree):
        subprocess.run(["git", "-C", root, "worktree", "add", "--detach", tree, commit], check=True)
    subprocess.run(["bash", "scripts/build.sh", "kovsolve"], cwd=tree, check=True)
    return os.path.join(tree, "build", "bin", "kovsolve")


def main():
    args = sys.argv[1:]
    commit = tree = None
    if "--build" in args:
        at = args.index("--build")
        if at + 1 >= len(args): sys.exit(2)
        commit = args[at + 1]
        del args[at:at + 2]
        if "--tree" in args:
            at = args.index("--tree")
            if at + 1 >= len(args): sys.exit(2)
            tree = args[at + 1]
            del args[at:at + 2]
    if len(args) != (1 if commit else 2) or any(a.startswith("--") for a in args):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    if commit:
        before = build(commit, tree or os.path.join(tempfile.gettempdir(), "kovsolve-" + commit))
        after = args[0]
    else:
        before, after = args
    folder = tempfile.mkdtemp(prefix="instruction_ratios_")
    print("| problem | before | after | after/before | limit |")
    print("|---|---|---|---|---|")
    over = False
    for label, lines, limit in problems():
        text = os.path.join(folder, re.sub(r"\W+", "_", label).strip("_") + ".txt")
        with open(text, "w") as f:
            f.write("\r\n".join(lines) + "\r\n")
        b, rb = instructions(before, text)
        a, ra = instructions(after, text)
        ratio = a / b
        over |= ratio > limit
        note = "" if rb == 0 and ra == 0 else f" (exit codes {rb}, {ra})"
        print(f"| {label} | {b / 1e6:.1f} M | {a / 1e6:.1f} M | {ratio:.3f} | "
              f"{limit:.2f}{' OVER' if ratio > limit else ''} |{note}", flush=True)
    sys.exit(1 if over else 0)


if __name__ == "__main__":
    main()
