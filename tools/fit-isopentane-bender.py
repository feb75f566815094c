#!/usr/bin/python3
"""Fits the coefficients of isopentane's 22-term residual Helmholtz energy in
the form of the Bender equation (terms 1 to 16 polynomial, 17 to 22 times
exp(-1.002528 delta^2); d and t fixed; n1 to n3 fixed at -1.43819012123,
1.38298276836, -0.203328695121 and n17 to n19 = -n1 to -n3) to the
reference equation of isopentane of the shared fluid collection
(Isopentane.json, E. W. Lemmon and R. Span, J. Chem. Eng. Data 51 (2006)
785-850), evaluated by tools/helmholtz-reference.py, on this program's
constants (Tc = 460.39 K, rho_r = 3.2709179 mol/dm^3, M = 72.151,
R = 8.3143).

The residual Helmholtz energy, its delta derivative and its tau derivative
are linear in the free coefficients: one weighted least-squares fit of
Z - 1 (relative to Z), the residual internal energy and the residual
Helmholtz energy over single-phase states from 200 K to 600 K up to 20 MPa
and both saturated phases of the reference equation, together with the
reference equation's phase equilibrium from 200 K to 455 K: equal Gibbs
energies of its saturated liquid and vapour at their densities (with their
pressure the saturation pressure, the condition is linear in the residual
Helmholtz energy alone) and the saturated vapour's pressure. The program takes
its saturation line from the equation's own phase equilibrium, so these rows
keep its vapour pressure on the reference's (within 0.06 %).

Usage: fit-isopentane-bender.py FLUID_DIR   (prints the RES lines and the
check values: the pressure at (Tc, rho_r) and the deviations)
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

TC, M, R = 460.39, 72.151, 8.3143
RHOR = 3.2709179 * M  # kg/m^3
RS = R / M            # kJ/(kg K)
GAMMA = 1.002528
D = [0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 0, 0, 0, 2, 2, 2]
T_ = [3, 4, 5, 0, 1, 2, 3, 4, 0, 1, 2, 0, 1, 0, 1, 1, 3, 4, 5, 3, 4, 5]
FIXED = {0: -1.43819012123, 1: 1.38298276836, 2: -0.203328695121}
FIXED.update({16: 1.43819012123, 17: -1.38298276836, 18: 0.203328695121})
FREE = [i for i in range(22) if i not in FIXED]


def basis(tau, delta):
    """Per term: (phi, delta phi_delta, tau phi_tau) with n = 1."""
    out = []
    for i in range(22):
        d, t = D[i], T_[i]
        p = delta ** d * tau ** t
        if i >= 16:
            e = math.exp(-GAMMA * delta * delta)
            out.append((p * e, (d - 2 * GAMMA * delta * delta) * p * e, t * p * e))
        else:
            out.append((p, d * p, t * p))
    return np.array(out)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    eos = href.Eos(os.path.join(sys.argv[1], "Isopentane.json"), sys.argv[1])
    rs_ref = eos.R  # kJ/(kg K)
    states = []  # (T, rho, kind)
    sats = []  # (T, ps, rho', rho'') of the reference's phase equilibrium
    for T in np.concatenate([np.arange(205, 450, 10), [450, 455]]):
        sats.append((T,) + tuple(eos.saturation(T)))
    for T in np.linspace(200, 600, 41):
        if T < eos.Tr - 0.5:
            ps, rl, rv = eos.saturation(T)
            sats.append((T, ps, rl, rv))
            states += [(T, rl, "satliq"), (T, rv, "satvap")]
            for f in np.linspace(0.02, 1.0, 12):
                states.append((T, f * rv, "vapor"))
            rmax = eos.density(T, 20000.0, "liquid")
            for f in np.linspace(0, 1, 12):
                states.append((T, rl + f * (rmax - rl), "liquid"))
        else:
            rmax = eos.density(T, 20000.0, "supercritical")
            for f in np.linspace(0.01, 1, 30):
                states.append((T, f * rmax, "supercritical"))
    rows, rhs, w = [], [], []
    for T, rho, kind in states:
        tau0, delta0 = eos.Tr / T, rho / eos.rhor
        r = eos.residual(tau0, delta0)
        P = eos.pressure(T, rho)
        Z = P / (rho * RS * T)
        ures = rs_ref * T * tau0 * r[3] / (RS * T)   # u_res/(R T) in this program's R
        ares = rs_ref * r[0] / RS
        tau, delta = TC / T, rho / RHOR
        B = basis(tau, delta)
        fixed = sum(FIXED[i] * B[i] for i in FIXED)
        # basis columns: phi, delta phi_delta, tau phi_tau
        for k, (target, weight) in enumerate(((ares, 1.0), (Z - 1, 1 / max(abs(Z), 0.02)), (ures, 0.3))):
            rows.append(B[FREE, k] * weight)
            rhs.append((target - fixed[k]) * weight)
    # equal Gibbs energies of the reference's saturated phases: ln(rho) + phir + Z
    # alike on both sides with Z = ps/(rho R T), and the vapour at its pressure
    for T, ps, rl, rv in sats:
        tau = TC / T
        BL, BV = basis(tau, rl / RHOR), basis(tau, rv / RHOR)
        col = BL[:, 0] - BV[:, 0]
        fixed = sum(FIXED[i] * col[i] for i in FIXED)
        target = math.log(rv / rl) + ps / (rv * RS * T) - ps / (rl * RS * T)
        rows.append(col[FREE] * 100.0)
        rhs.append((target - fixed) * 100.0)
        fixed = sum(FIXED[i] * BV[i][1] for i in FIXED)
        rows.append(BV[FREE, 1] * 10.0)
        rhs.append((ps / (rv * RS * T) - 1 - fixed) * 10.0)
    # the pressure at (Tc, rho_r), 3369.7 kPa, held by a heavy weight
    B = basis(1.0, 1.0)
    fixed = sum(FIXED[i] * B[i] for i in FIXED)
    zc = 3369.7 / (RHOR * RS * TC)
    rows.append(B[FREE, 1] * 1e4)
    rhs.append((zc - 1 - fixed[1]) * 1e4)
    A = np.array(rows)
    b = np.array(rhs)
    n, *_ = np.linalg.lstsq(A, b, rcond=None)
    coef = dict(FIXED)
    for i, v in zip(FREE, n):
        coef[i] = float(v)
    for i in range(22):
        if i >= 16:
            print("RES SEXP %r %d %d 2 %r 1" % (coef[i], D[i], T_[i], GAMMA))
        else:
            print("RES POLY %r %d %d" % (coef[i], D[i], T_[i]))
    # checks
    def pressure(T, rho):
        B = basis(TC / T, rho / RHOR)
        return rho * RS * T * (1 + sum(coef[i] * B[i][1] for i in range(22)))
    print("# p(Tc, rho_r) = %.2f kPa" % pressure(TC, RHOR), file=sys.stderr)
    worst = {}
    for T, rho, kind in states:
        P = eos.pressure(T, rho)
        dz = (pressure(T, rho) - P) / (rho * RS * T)
        worst[kind] = max(worst.get(kind, 0), abs(dz))
    for kind, v in sorted(worst.items()):
        print("# largest deviation of Z, %s: %.4f" % (kind, v), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
