#!/usr/bin/env python3
"""Writes the order in which kovsolve's linker places its functions.

    python3 tools/make-link-order.py KOVSOLVE [OUT]

Runs KOVSOLVE under callgrind on a one-line text, on the generated large
problems of bench/paired-runs.py and on the texts of examples/, and writes the
mangled names of the functions each run executes, those of the one-line text
first, then those the large problems add, then those the examples add
(tools/kovsolve-link-order.txt unless OUT is given). The linker places them
side by side at the start of the program's code, so that a run touches a few
pages of code instead of most of them: a page of a mapped program is
resident, and counted in the process's memory, as soon as anything near it
runs. Names that no longer exist are skipped by the linker, so a stale list
costs memory, never correctness; run this again after large changes."""
import glob, os, re, runpy, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def executed(program, args):
    """Mangled names of the functions of PROGRAM that a run executes, with their instructions."""
    with tempfile.NamedTemporaryFile(suffix=".cg") as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out.name,
                        program] + args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, KOV_DATA_DIR=os.path.join(root, "data")))
        names, objects, cost = {}, {}, {}
        own = False
        fn = None
        for line in open(out.name, errors="replace"):
            m = re.match(r"(c?)(ob|fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                table = objects if m.group(2) == "ob" else names
                if m.group(4): table[m.group(3)] = m.group(4)
                if not m.group(1):
                    if m.group(2) == "ob": own = os.path.realpath(objects[m.group(3)]) == os.path.realpath(program)
                    else: fn = names[m.group(3)]
                continue
            if own and fn and line[:1] in "0123456789+-*":
                parts = line.split()
                if len(parts) >= 2 and parts[-1].isdigit():
                    cost[fn] = cost.get(fn, 0) + int(parts[-1])
        return cost


def main():
    program = os.path.abspath(sys.argv[1])
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "kovsolve-link-order.txt")
    # The generated problems of the paired-runs bench, without running it.
    runs = runpy.run_path(os.path.join(root, "bench", "paired-runs.py"), run_name="paired_runs")
    with tempfile.TemporaryDirectory() as folder:
        def text(name, lines):
            path = os.path.join(folder, name + ".txt")
            with open(path, "w", newline="") as f:
                f.write("\r\n".join(lines) + "\r\n")
            return path
        groups = [[text("one", ["x = 1"])],
                  [text("chain", runs["chain"](1000)), text("independent", runs["independent"](1000)),
                   text("dense", runs["dense"](50)), text("grid", runs["grid"](20))],
                  sorted(glob.glob(os.path.join(root, "examples", "*.txt")))]
        order, seen = [], set()
        for group in groups:
            cost = {}
            for path in group:
                for name, n in executed(program, [path]).items():
                    cost[name] = cost.get(name, 0) + n
            for name in sorted(cost, key=lambda k: -cost[k]):
                # A callgrind name may carry a clone suffix or an ELF
                # version; the linker matches the symbol itself.
                name = name.split("'")[0]
                if name not in seen and not name.startswith(("0x", "(")):
                    seen.add(name)
                    order.append(name)
    with open(target + ".new", "w") as f:
        f.write("".join(n + "\n" for n in order))
    os.replace(target + ".new", target)
    print(len(order), "functions written to", target)


main()
