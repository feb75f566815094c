#!/usr/bin/python3
"""Fits the free coefficients of xenon's (and krypton's) switched polynomial
equation of state (92 (72) terms n delta^d tau^t, most of them active only inside given
ranges of reduced density and temperature) to the published reference
equation of xenon of the shared fluid collection (Xenon.json: E. W. Lemmon
and R. Span, J. Chem. Eng. Data 51 (2006) 785-850), evaluated by
tools/helmholtz-reference.py, on this program's constants (Tc = 289.74 K,
rho_r = 1099 kg/m^3, M = 131.3, R = 8.3143). n1 to n6 and n57 to n60 are
fixed; the others follow from one weighted least-squares fit of the residual
Helmholtz energy, Z - 1 and the residual internal energy (less the ideal
part's liquid correction where it applies) over single-phase
and saturated states from 165 K to 750 K up to 100 MPa (every term is
linear in its coefficient once the active set of the state is known).

Krypton (Krypton.json, the same publication): Tc = 209.433 K, rho_r =
10.834 mol/dm^3, M = 83.80423, R = 8.3143; its always-active block has d = 1
to 8, its near-critical blocks only the eight t = 251 terms; n1 to n6 and n53
to n56 fixed; 5511.9 kPa at (Tc, rho_r).

The critical region is weighted up and cv and dp/drho are fitted with the
energies; a check of their signs around Tc ends the output.

Usage: fit-switched-polynomial.py FLUID_DIR [krypton]   (prints the ARRAY N
lines)
"""
import importlib.util
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
module_def = importlib.util.spec_from_file_location("href", os.path.join(HERE, "helmholtz-reference.py"))
href = importlib.util.module_from_spec(module_def)
module_def.loader.exec_module(href)

KRYPTON = len(sys.argv) > 2 and sys.argv[2] == "krypton"
if KRYPTON:
    TC, M, R = 209.433, 83.80423, 8.3143
    RHOR = 10.834 * M
    BA, BB, BC, BD, BE, BF, BG, BH = (0.3722733342, 1.0220995683, 2.1345139692, 1.0110855644, 0.5617142024,
                                      1.0309278351, 0.8771929825, 1.3635336914)
    ND, NEARCRIT, PC_EOS, NAME = 8, (251,), 5511.9, "Krypton.json"
else:
    TC, RHOR, M, R = 289.74, 1099.0, 131.3, 8.3143
    BA, BB, BC, BD, BE, BF, BG, BH = (0.3690271065, 1.0131868972, 2.1159010009, 1.0022688917, 0.556816051,
                                      1.017293998, 0.852514919, 1.3516436688)
    ND, NEARCRIT, PC_EOS, NAME = 9, (251, 22), 5840.1, "Xenon.json"
RS = R / M
NEAR_WEIGHT = 3.0
DD_WEIGHT = 1.0
# the ideal part's liquid correction (where delta > DELTAL and tau > 1), which
# the residual part leaves to it: the fit's targets are the reference
# equation's less the correction
if KRYPTON:
    DELTAL = 1.011086
    G = {-2: 0.23120376, -1: -1.1304806, 0: 2.6302873, 1: -2.85479759243, 2: 1.26794773183,
         4: -0.14551604393}
    GLN = 0.2109553
else:
    DELTAL = 1.00227
    G = {-2: 0.19264642, -1: -0.87538506, 0: 2.4301208, 1: -2.82129622439, 2: 1.21277456417,
         4: -0.140134189109}
    GLN = 0.44435064


def correction(tau, delta):
    """(phi0 correction, tau times its tau derivative)."""
    if not (delta > DELTAL and tau > 1):
        return 0.0, 0.0
    c = sum(g * tau ** k for k, g in G.items()) + GLN * math.log(tau)
    ct = sum(k * g * tau ** k for k, g in G.items()) + GLN
    return c, ct


if KRYPTON:
    FIXED = {0: 0.519672502036, 1: 0.0671892287122, 2: -0.0966611592039, 3: 0.0985470644692,
             4: -0.023353520661, 5: -0.0051976424437, 52: -0.00293446479626, 53: -0.00165209405399,
             54: 0.00165209405399, 55: -0.00293446479626}
else:
    FIXED = {0: 0.52945739413, 1: -0.27775579777218, 2: 0.898340882659456, 3: -1.206236553979969,
             4: 0.9568662192005241, 5: -0.4589143197036389, 56: -0.002934457381533466,
             57: -0.001653004813692941, 58: 0.001653004813692941, 59: -0.002934457381533466}


def terms():
    """(d, t, active(delta, tau)) of the terms in order."""
    out = []
    for t in (0, 1, 2, 4):
        for d in range(1, ND + 1):
            out.append((d, t, lambda de, ta: True))
    for d in range(10):
        out.append((d, 22, lambda de, ta: BA < de <= BB))
    for d in range(10):
        out.append((d, 25.83, lambda de, ta: BB < de < BC))
    out.append((0, 22, lambda de, ta: BA < de < BC and (de <= BD or ta <= 1)))
    out.append((0, 25.83, lambda de, ta: 1 < de < BC and ta > 1))
    out.append((0, 25.83, lambda de, ta: de >= BC and ta < 1))
    out.append((0, 22, lambda de, ta: de >= BC and ta < 1))
    for t in NEARCRIT:
        for d in range(8):
            out.append((d, t, lambda de, ta: BE < de <= BD and BG < ta < BF))
    for t in NEARCRIT:
        for d in range(8):
            out.append((d, t, lambda de, ta: BD < de < BH and BG < ta < BF))
    return out


TERMS = terms()
NT = len(TERMS)
FREE = [i for i in range(NT) if i not in FIXED]


def basis(tau, delta):
    """Per term: phir, delta phir_d, tau phir_t, tau^2 phir_tt, delta^2 phir_dd
    (each linear in the term's coefficient)."""
    out = np.zeros((NT, 5))
    for i, (d, t, on) in enumerate(TERMS):
        if on(delta, tau):
            p = delta ** d * tau ** t
            out[i] = (p, d * p, t * p, t * (t - 1) * p, d * (d - 1) * p)
    return out


def correction_tt(tau, delta):
    """tau^2 times the second tau derivative of the liquid correction."""
    if not (delta > DELTAL and tau > 1):
        return 0.0
    return sum(k * (k - 1) * g * tau ** k for k, g in G.items()) - GLN


def critical_states(eos):
    """Single-phase states around the critical point, where the near-critical
    blocks are active: isotherms from 0.97 Tc to 1.2 Tc, densities from 0.45 to
    1.45 times the reducing one, outside the reference equation's dome."""
    out = []
    for T in np.concatenate((np.linspace(0.97 * TC, 1.2 * TC, 47), np.linspace(0.998 * TC, 1.02 * TC, 23))):
        rl = rv = None
        if T < eos.Tr - 0.05:
            _, rl, rv = eos.saturation(T)
        for rho in np.linspace(0.45 * RHOR, 1.45 * RHOR, 41):
            if rl is not None and rv * 0.999 < rho < rl * 1.001:
                continue
            out.append((T, rho))
        if rl is not None:
            out += [(T, rl), (T, rv)]
    return out


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    eos = href.Eos(os.path.join(sys.argv[1], NAME), sys.argv[1])
    states = []
    for T in (np.linspace(118, 750, 60) if KRYPTON else np.linspace(165, 750, 60)):
        if T < eos.Tr - 0.3:
            ps, rl, rv = eos.saturation(T)
            states += [(T, rl), (T, rv)]
            states += [(T, f * rv) for f in np.linspace(0.02, 1.0, 15)]
            rmax = eos.density(T, 100000.0, "liquid")
            states += [(T, rl + f * (rmax - rl)) for f in np.linspace(0, 1, 15)]
        else:
            rmax = eos.density(T, 100000.0, "supercritical")
            states += [(T, f * rmax) for f in np.linspace(0.01, 1, 40)]
    # The critical region, where the near-critical blocks are switched on: a
    # fit that left it to a few wide isotherms gave negative heat capacities
    # and false roots of p(rho) there. Its states are weighted up, and there
    # (as everywhere) the second derivatives that decide cv and dp/drho are
    # fitted along with the energies.
    near = critical_states(eos)
    rows, rhs = [], []
    for T, rho in states + near:
        tau0, delta0 = eos.Tr / T, rho / eos.rhor
        r = eos.residual(tau0, delta0)
        Z = eos.pressure(T, rho) / (rho * RS * T)
        ares = eos.R * r[0] / RS
        ures = eos.R * tau0 * r[3] / RS
        corr, corr_t = correction(TC / T, rho / RHOR)
        ares -= corr
        ures -= corr_t
        cvres = eos.R * tau0 ** 2 * r[4] / RS - correction_tt(TC / T, rho / RHOR)
        ddres = delta0 ** 2 * r[2]
        B = basis(TC / T, rho / RHOR)
        fixed = sum(FIXED[i] * B[i] for i in FIXED)
        w = NEAR_WEIGHT if abs(T / TC - 1) < 0.2 and 0.45 < rho / RHOR < 1.45 else 1.0
        targets = ((ares, 1.0), (Z - 1, 1 / max(abs(Z), 0.02)), (ures, 0.3), (cvres, 0.05), (ddres, DD_WEIGHT))
        for k, (target, weight) in enumerate(targets):
            rows.append(B[FREE, k] * weight * w)
            rhs.append((target - fixed[k]) * weight * w)
    # the pressure at (Tc, rho_r), held by a heavy weight
    B = basis(1.0, 1.0)
    fixed = sum(FIXED[i] * B[i] for i in FIXED)
    rows.append(B[FREE, 1] * 1e4)
    rhs.append((PC_EOS / (RHOR * RS * TC) - 1 - fixed[1]) * 1e4)
    A, b = np.array(rows), np.array(rhs)
    scale = np.maximum(np.abs(A).max(axis=0), 1e-300)
    n, *_ = np.linalg.lstsq(A / scale, b, rcond=1e-12)
    n = n / scale
    coef = dict(FIXED)
    for i, v in zip(FREE, n):
        coef[i] = float(v)
    vals = [coef[i] for i in range(NT)]
    for k in range(0, NT, 4):
        print("ARRAY N " + " ".join(repr(v) for v in vals[k:k + 4]))

    def pressure(T, rho):
        B = basis(TC / T, rho / RHOR)
        return rho * RS * T * (1 + sum(coef[i] * B[i][1] for i in range(NT)))
    print("# p(Tc, rho_r) = %.2f kPa" % pressure(TC, RHOR), file=sys.stderr)
    worst = 0
    for T, rho in states:
        dz = (pressure(T, rho) - eos.pressure(T, rho)) / (rho * RS * T)
        worst = max(worst, abs(dz))
    print("# largest deviation of Z %.4f" % worst, file=sys.stderr)

    # The check of the critical region: cv and dp/drho of the fitted
    # equation (with the ideal part's correction) positive at every
    # single-phase state of the reference equation on a grid around Tc.
    unstable = 0
    checked = 0
    for T in np.linspace(0.9 * TC, 1.3 * TC, 120):
        rl = rv = None
        if T < eos.Tr - 0.02:
            _, rl, rv = eos.saturation(T)
        rmax = eos.density(T, 100000.0, "liquid" if rl else "supercritical")
        for rho in np.linspace(0.002 * RHOR, rmax, 150):
            if rl is not None and rv * 0.999 < rho < rl * 1.001:
                continue
            B = basis(TC / T, rho / RHOR)
            r = [sum(coef[i] * B[i][k] for i in range(NT)) for k in range(5)]
            cv = RS * (1.5 - r[3] - correction_tt(TC / T, rho / RHOR))
            checked += 1
            if not (1 + 2 * r[1] + r[4] > 0 and cv > 0):
                unstable += 1
                print("# unstable: T = %.3f K, rho = %.2f kg/m^3" % (T, rho), file=sys.stderr)
    print("# critical region: %d of %d states unstable" % (unstable, checked), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
