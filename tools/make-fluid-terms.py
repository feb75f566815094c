#!/usr/bin/python3
"""Writes the term lines (IDEAL ..., RES ...) of a fluid data file
(data/fluids/*.txt, format in src/properties/HelmholtzData.h) from a
reference-equation file in the JSON layout of the shared fluid collection
(../shared/data/fluids/<Name>.json: "EOS"[0]["alpha0"] and ["alphar"]).

Usage: make-fluid-terms.py <Name>.json [--residual-only] [--eos N]

The lines go to standard output; they are pasted into the data file below
its hand-written header (source, constants, ancillaries). Coefficients are
written with repr() so that every printed digit of the source survives.
"""
import json
import sys


def num(x):
    return repr(float(x)) if not isinstance(x, int) else str(x)


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    residual_only = "--residual-only" in args
    eos = 0
    if "--eos" in args:
        eos = int(args[args.index("--eos") + 1])
    with open(args[0]) as f:
        data = json.load(f)
    e = data["EOS"][eos]
    out = []
    out.append("# equation: %s (R = %s J/(mol K), M = %s kg/mol in the source)" %
               (e.get("BibTeX_EOS", "?"), e.get("gas_constant"), e.get("molar_mass")))
    if not residual_only:
        for a in e["alpha0"]:
            t = a["type"]
            if t == "IdealGasHelmholtzLead":
                out.append("IDEAL LEAD %s %s" % (num(a["a1"]), num(a["a2"])))
            elif t == "IdealGasHelmholtzLogTau":
                out.append("IDEAL LOGTAU %s" % num(a["a"]))
            elif t == "IdealGasHelmholtzPlanckEinstein":
                for n, th in zip(a["n"], a["t"]):
                    out.append("IDEAL PE %s %s" % (num(n), num(th)))
            elif t == "IdealGasHelmholtzPower":
                for n, th in zip(a["n"], a["t"]):
                    out.append("IDEAL POWER %s %s" % (num(n), num(th)))
            else:
                out.append("# ideal form %s: not converted" % t)
    for a in e["alphar"]:
        t = a["type"]
        if t == "ResidualHelmholtzPower":
            for n, d, tt, l in zip(a["n"], a["d"], a["t"], a["l"]):
                if l == 0:
                    out.append("RES POLY %s %s %s" % (num(n), num(d), num(tt)))
                else:
                    out.append("RES EXP %s %s %s %s" % (num(n), num(d), num(tt), num(l)))
        elif t == "ResidualHelmholtzGaussian":
            for n, d, tt, eta, beta, gamma, eps in zip(a["n"], a["d"], a["t"], a["eta"], a["beta"],
                                                       a["gamma"], a["epsilon"]):
                out.append("RES GAUSS %s %s %s %s %s %s %s" %
                           (num(n), num(d), num(tt), num(eta), num(beta), num(gamma), num(eps)))
        elif t == "ResidualHelmholtzNonAnalytic":
            for n, aa, b, A, B, C, D, beta in zip(a["n"], a["a"], a["b"], a["A"], a["B"], a["C"],
                                                  a["D"], a["beta"]):
                out.append("RES NONANALYTIC %s %s %s %s %s %s %s %s" %
                           (num(n), num(aa), num(b), num(A), num(B), num(C), num(D), num(beta)))
        else:
            out.append("# residual form %s: not converted" % t)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
