#!/usr/bin/python3
"""Fits the free coefficients of xenon's (and krypton's) switched polynomial
equation of state (92 (72) terms n delta^d tau^t, most of them in blocks
weighted over ranges of reduced density and temperature) to the published reference
equation of xenon of the shared fluid collection (Xenon.json: E. W. Lemmon
and R. Span, J. Chem. Eng. Data 51 (2006) 785-850), evaluated by
tools/helmholtz-reference.py, on this program's constants (Tc = 289.74 K,
rho_r = 1099 kg/m^3, M = 131.3, R = 8.3143). n1 to n6 and n57 to n60 are
fixed; the others follow from one weighted least-squares fit of the residual
Helmholtz energy, Z - 1, the residual internal energy, the residual second
derivatives and dp/drho (less the ideal part's liquid correction where it
applies) over single-phase and saturated states from 165 K to 750 K up to
100 MPa, across the bands of the bounds and around Tc.

Krypton (Krypton.json, the same publication): Tc = 209.433 K, rho_r =
10.834 mol/dm^3, M = 83.80423, R = 8.3143; its always-active block has d = 1
to 8, its near-critical blocks only the eight t = 251 terms; n1 to n6 and n53
to n56 fixed; 5511.9 kPa at (Tc, rho_r).

A block of terms is not switched on and off at its bounds: each bound is a
smooth step (a quintic in the reduced density or in tau, rising from 0 to 1
over a band of half-width WIDTH_DELTA or WIDTH_TAU, with its first and
second derivatives 0 at both ends), and a block's weight is the product of
its bounds' steps. p, h, s, cp and the speed of sound are then continuous
(but for the plain steps at tau = 1, see WIDTH_DELTA); every term is still
linear in its coefficient, so the fit takes the steps into account. Where
bounds lie close together (D and B, a hundredth apart) the bands overlap.

The critical region is weighted up and the fit checks cv and dp/drho around
Tc. --compare DATA_FILE prints, for the fitted equation and for the one in
the data file as it was (its coefficients on plain steps but at A and C):
the deviations of p, cp and w from the reference equation over about 4,000
single-phase states up to 100 MPa and over a grid from Tc - 1.5 K to Tc + 5
K, and the largest change of p, h, s and cp across each bound.

Usage: fit-switched-polynomial.py FLUID_DIR [krypton] [--compare DATA_FILE]
       (prints the ARRAY N lines)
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
# The weights of the fit: of the critical region's states, of delta^2
# phir_dd, tau^2 phir_tt (cv), delta tau phir_dt and of dp/drho relative to
# its size (which cp and the speed of sound follow near Tc); every third
# state of the near-critical grid (Tc - 1.5 K to Tc + 5 K) joins the fit.
if KRYPTON:
    NEAR_WEIGHT, DD_WEIGHT, CV_WEIGHT, DT_WEIGHT, DEN_WEIGHT = 1.0, 1.0, 0.2, 0.3, 0.1
else:
    NEAR_WEIGHT, DD_WEIGHT, CV_WEIGHT, DT_WEIGHT, DEN_WEIGHT = 3.0, 1.0, 0.05, 0.1, 0.1
NEAR_STRIDE = 3
# Half-widths of the steps (ARRAY BANDS of the data files): in reduced
# density at A, B, C, D, E and H, in tau at F and G. The switches at tau = 1
# above D (its single d = 0 terms, "L" here, with the ideal part's liquid
# correction) stay plain steps: together they meet there to a part in 1E4 of
# phir and its first two tau derivatives, they do not touch the pressure,
# and D lies in the dome below Tc but within microkelvins of it.
WIDTH_DELTA = {"A": 0.15, "B": 0.1, "C": 0.1, "D": 0.1, "E": 0.1, "H": 0.1, "L": 0.0}
WIDTH_TAU = {"F": 0.01, "G": 0.01, "1": 0.0}
# the ideal part's liquid correction (where delta > DELTAL and tau > 1); its
# steps are those of L and of tau = 1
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

if KRYPTON:
    FIXED = {0: 0.519672502036, 1: 0.0671892287122, 2: -0.0966611592039, 3: 0.0985470644692,
             4: -0.023353520661, 5: -0.0051976424437, 52: -0.00293446479626, 53: -0.00165209405399,
             54: 0.00165209405399, 55: -0.00293446479626}
else:
    FIXED = {0: 0.52945739413, 1: -0.27775579777218, 2: 0.898340882659456, 3: -1.206236553979969,
             4: 0.9568662192005241, 5: -0.4589143197036389, 56: -0.002934457381533466,
             57: -0.001653004813692941, 58: 0.001653004813692941, 59: -0.002934457381533466}


def smoothstep(x, s, w):
    """(S, S', S'') of the step at s of half-width w (a plain step for w = 0)."""
    if w <= 0:
        return (1.0 if x > s else 0.0), 0.0, 0.0
    t = (x - s + w) / (2 * w)
    if t <= 0:
        return 0.0, 0.0, 0.0
    if t >= 1:
        return 1.0, 0.0, 0.0
    S = t ** 3 * (10 - 15 * t + 6 * t * t)
    S1 = 30 * t * t * (1 - t) ** 2 / (2 * w)
    S2 = 60 * t * (1 - t) * (1 - 2 * t) / (4 * w * w)
    return S, S1, S2


class F2:
    """A function of (delta, tau) with its derivatives: f, f_d, f_dd, f_t, f_tt, f_dt."""

    def __init__(self, v):
        self.v = np.array(v, dtype=float)

    @staticmethod
    def of_delta(s):
        return F2((s[0], s[1], s[2], 0, 0, 0))

    @staticmethod
    def of_tau(s):
        return F2((s[0], 0, 0, s[1], s[2], 0))

    def __mul__(self, o):
        a, b = self.v, o.v
        return F2((a[0] * b[0], a[1] * b[0] + a[0] * b[1], a[2] * b[0] + 2 * a[1] * b[1] + a[0] * b[2],
                   a[3] * b[0] + a[0] * b[3], a[4] * b[0] + 2 * a[3] * b[3] + a[0] * b[4],
                   a[5] * b[0] + a[1] * b[3] + a[3] * b[1] + a[0] * b[5]))

    def complement(self):
        return F2((1 - self.v[0], -self.v[1], -self.v[2], -self.v[3], -self.v[4], -self.v[5]))


ONE = F2((1, 0, 0, 0, 0, 0))


def weights(delta, tau, wd, wt):
    """The weight of every group of terms (in the order of group_of) at the state."""
    def d(s, name):
        return F2.of_delta(smoothstep(delta, s, wd[name]))

    def t(s, name):
        return F2.of_tau(smoothstep(tau, s, wt[name]))
    sA, sB, sC, sD, sE, sH = d(BA, "A"), d(BB, "B"), d(BC, "C"), d(BD, "D"), d(BE, "E"), d(BH, "H")
    sL = d(BD, "L")
    u1, uF, uG = t(1.0, "1"), t(BF, "F"), t(BG, "G")
    near = uG * uF.complement()
    return [
        ONE,                                                     # always
        sA * sB.complement(),                                    # t = 22 block, A..B
        sB * sC.complement(),                                    # t = 25.83 block, B..C
        sA * sC.complement() * (sL * u1).complement(),           # A..C unless (delta > D and tau > 1)
        sL * sC.complement() * u1,                               # 1..C and tau > 1 (see WIDTH_DELTA)
        sC * u1.complement(),                                    # beyond C, tau < 1 (two terms)
        sE * sD.complement() * near,                             # near-critical, E..D
        sD * sH.complement() * near,                             # near-critical, D..H
        sL * u1,                                                 # the ideal part's liquid correction
    ]


def terms():
    """(d, t, group) of the terms in order."""
    out = []
    for t in (0, 1, 2, 4):
        for d in range(1, ND + 1):
            out.append((d, t, 0))
    out += [(d, 22, 1) for d in range(10)]
    out += [(d, 25.83, 2) for d in range(10)]
    out += [(0, 22, 3), (0, 25.83, 4), (0, 25.83, 5), (0, 22, 5)]
    for g in (6, 7):
        for t in NEARCRIT:
            out += [(d, t, g) for d in range(8)]
    return out


TERMS = terms()
NT = len(TERMS)
FREE = [i for i in range(NT) if i not in FIXED]
# the quantities of a row: phir, delta phir_d, tau phir_t, tau^2 phir_tt,
# delta^2 phir_dd, delta tau phir_dt
NQ = 6


def scaled(f, m, delta, tau):
    """The six quantities of weight f times the function m (both F2)."""
    p = f * m
    v = p.v
    return np.array((v[0], delta * v[1], tau * v[3], tau * tau * v[4], delta * delta * v[2], delta * tau * v[5]))


def basis(tau, delta, wd=None, wt=None):
    """Per term the six quantities (each linear in the term's coefficient),
    and those of the ideal part's liquid correction."""
    wd = WIDTH_DELTA if wd is None else wd
    wt = WIDTH_TAU if wt is None else wt
    w = weights(delta, tau, wd, wt)
    out = np.zeros((NT, NQ))
    for i, (d, t, g) in enumerate(TERMS):
        if w[g].v.any():
            m = F2((delta ** d * tau ** t, d * delta ** (d - 1) * tau ** t if d else 0.0,
                    d * (d - 1) * delta ** (d - 2) * tau ** t if d > 1 else 0.0, t * delta ** d * tau ** (t - 1),
                    t * (t - 1) * delta ** d * tau ** (t - 2), d * t * delta ** (d - 1) * tau ** (t - 1) if d else 0.0))
            out[i] = scaled(w[g], m, delta, tau)
    corr = np.zeros(NQ)
    if w[8].v.any():
        c = sum(g * tau ** k for k, g in G.items()) + GLN * math.log(tau)
        ct = sum(k * g * tau ** (k - 1) for k, g in G.items()) + GLN / tau
        ctt = sum(k * (k - 1) * g * tau ** (k - 2) for k, g in G.items()) - GLN / tau ** 2
        corr = scaled(w[8], F2((c, 0, 0, ct, ctt, 0)), delta, tau)
    return out, corr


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


def band_states(eos):
    """States across every band of a density bound, on isotherms from the
    lowest temperature of the fit to 750 K, outside the reference's dome."""
    out = []
    for name, s in (("A", BA), ("B", BB), ("C", BC), ("D", BD), ("E", BE), ("H", BH)):
        w = max(WIDTH_DELTA[name], 0.01)
        for T in np.linspace(118 if KRYPTON else 165, 750, 40):
            rl = rv = None
            if T < eos.Tr - 0.05:
                _, rl, rv = eos.saturation(T)
            for delta in np.linspace(s - 1.2 * w, s + 1.2 * w, 9):
                rho = delta * RHOR
                if rl is not None and rv * 0.999 < rho < rl * 1.001:
                    continue
                if eos.pressure(T, rho) > 100000.0:
                    continue
                out.append((T, rho))
    return out


def fit_states(eos):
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
    return states


def targets(eos, T, rho):
    """The reference equation's six residual quantities on this program's
    constants."""
    tau0, delta0 = eos.Tr / T, rho / eos.rhor
    r = eos.residual(tau0, delta0)  # ar, ar_d, ar_dd, ar_t, ar_tt, ar_dt
    Z = eos.pressure(T, rho) / (rho * RS * T)
    k = eos.R / RS
    return np.array((k * r[0], Z - 1, k * tau0 * r[3], k * tau0 ** 2 * r[4], delta0 ** 2 * r[2],
                     k * delta0 * tau0 * r[5])), Z


def fit(eos):
    near = critical_states(eos)
    states = fit_states(eos)
    rows, rhs = [], []
    near = near + near_critical_states(eos)[::NEAR_STRIDE]
    for T, rho, w in [(T, rho, 1.0) for T, rho in states + band_states(eos)] + [(T, rho, NEAR_WEIGHT)
                                                                                for T, rho in near]:
        target, Z = targets(eos, T, rho)
        B, corr = basis(TC / T, rho / RHOR)
        fixed = sum(FIXED[i] * B[i] for i in FIXED) + corr
        weight = (1.0, 1 / max(abs(Z), 0.02), 0.3, CV_WEIGHT, DD_WEIGHT, DT_WEIGHT)
        for k in range(NQ):
            rows.append(B[FREE, k] * weight[k] * w)
            rhs.append((target[k] - fixed[k]) * weight[k] * w)
        # dp/drho over rho R T, relative to its own size: near Tc it is
        # small, and cp and the speed of sound follow its relative error
        den = 1 + 2 * target[1] + target[4]
        dw = DEN_WEIGHT * w / max(abs(den), 0.02)
        rows.append((2 * B[FREE, 1] + B[FREE, 4]) * dw)
        rhs.append((den - 1 - 2 * fixed[1] - fixed[4]) * dw)
    # the pressure at (Tc, rho_r), held by a heavy weight
    B, corr = basis(1.0, 1.0)
    fixed = sum(FIXED[i] * B[i] for i in FIXED) + corr
    rows.append(B[FREE, 1] * 1e4)
    rhs.append((PC_EOS / (RHOR * RS * TC) - 1 - fixed[1]) * 1e4)
    A, b = np.array(rows), np.array(rhs)
    scale = np.maximum(np.abs(A).max(axis=0), 1e-300)
    n, *_ = np.linalg.lstsq(A / scale, b, rcond=1e-12)
    n = n / scale
    coef = dict(FIXED)
    for i, v in zip(FREE, n):
        coef[i] = float(v)
    return np.array([coef[i] for i in range(NT)])


def model(coef, T, rho, wd=None, wt=None, energies=False):
    """p, cv, cp, w, dp/drho over R T (and with energies h and s, less
    constants) of the equation with the coefficients and band widths."""
    tau, delta = TC / T, rho / RHOR
    B, corr = basis(tau, delta, wd, wt)
    q = coef @ B + corr
    if energies:
        h = RS * T * (1 + 1.5 + q[2] + q[1])
        s = RS * (1.5 + q[2] - 1.5 * math.log(tau) - math.log(delta) - q[0])
        return model(coef, T, rho, wd, wt) + (h, s)
    cv = RS * (1.5 - q[3])
    num = (1 + q[1] - q[5]) ** 2
    den = 1 + 2 * q[1] + q[4]
    p = rho * RS * T * (1 + q[1])
    w2 = RS * 1000 * T * (den + num / (1.5 - q[3]))
    return p, cv, cv + RS * num / den, math.sqrt(w2) if w2 > 0 else float("nan"), den


def compare_states(eos):
    out = []
    for T in np.linspace(118 if KRYPTON else 165, 750, 80):
        rl = rv = None
        if T < eos.Tr - 0.02:
            _, rl, rv = eos.saturation(T)
        for P in np.geomspace(10, 100000, 50):
            phase = "supercritical" if rl is None else ("liquid" if P > eos.pressure(T, rl) else "vapor")
            try:
                rho = eos.density(T, P, phase)
            except Exception:
                continue
            if rho is None or not (rho > 0):
                continue
            out.append((T, rho))
    return out


def near_critical_states(eos):
    """Single-phase states from Tc - 1.5 K to Tc + 5 K, reduced densities 0.4
    to 1.6, where the near-critical blocks' bounds lie."""
    out = []
    for T in np.linspace(TC - 1.5, TC + 5, 40):
        rl = rv = None
        if T < eos.Tr - 0.02:
            _, rl, rv = eos.saturation(T)
        for rho in np.linspace(0.4 * RHOR, 1.6 * RHOR, 120):
            if rl is not None and rv * 0.999 < rho < rl * 1.001:
                continue
            out.append((T, rho))
    return out


def report(eos, label, coef, wd, wt, states=None):
    dp, dcp, dw = [], [], []
    worst_cp = (0, None)
    for T, rho in (compare_states(eos) if states is None else states):
        ref = eos.props(T, rho)
        p, cv, cp, w, den = model(coef, T, rho, wd, wt)
        dp.append(abs(p / ref["P"] - 1))
        e = abs(cp / ref["cp"] - 1)
        dcp.append(e)
        if e > worst_cp[0]:
            worst_cp = (e, (T, rho))
        if not math.isnan(w) and not math.isnan(ref["w"]):
            dw.append(abs(w / ref["w"] - 1))
    print("# %s: %d states; p mean %.3f %% worst %.2f %%; cp mean %.3f %% worst %.2f %% (at T = %.2f K, rho = %.1f); "
          "w mean %.3f %% worst %.2f %%" % (label, len(dp), 100 * np.mean(dp), 100 * max(dp), 100 * np.mean(dcp),
                                            100 * max(dcp), worst_cp[1][0], worst_cp[1][1], 100 * np.mean(dw),
                                            100 * max(dw)), file=sys.stderr)


def stability(coef, wd=None, wt=None):
    """cv and dp/drho of the fitted equation on a grid around Tc and through
    the bands, at the reference's single-phase states."""
    eos = EOS
    unstable = checked = 0
    for T in np.linspace(0.9 * TC, 1.3 * TC, 120):
        rl = rv = None
        if T < eos.Tr - 0.02:
            _, rl, rv = eos.saturation(T)
        rmax = eos.density(T, 100000.0, "liquid" if rl else "supercritical")
        for rho in np.linspace(0.002 * RHOR, rmax, 150):
            if rl is not None and rv * 0.999 < rho < rl * 1.001:
                continue
            p, cv, cp, w, den = model(coef, T, rho, wd, wt)
            checked += 1
            if not (den > 0 and cv > 0):
                unstable += 1
                print("# unstable: T = %.3f K, rho = %.2f kg/m^3" % (T, rho), file=sys.stderr)
    print("# critical region: %d of %d states unstable" % (unstable, checked), file=sys.stderr)


def switch_steps(coef, wd, wt):
    """The largest change of p, h, s and cp across each bound, over the
    single-phase states of the reference equation on it (p and cp relative,
    h in kJ/kg, s in kJ/(kg K))."""
    eos = EOS
    lines = []
    low = 118 if KRYPTON else 165

    def single(T, rho):
        if T < eos.Tr - 0.02:
            _, rl, rv = eos.saturation(T)
            if rv * 0.999 < rho < rl * 1.001:
                return False
        return eos.pressure(T, rho) < 100000.0

    cases = []
    for name, b in (("A", BA), ("B", BB), ("C", BC), ("D", BD), ("E", BE), ("H", BH), ("1", 1.0)):
        cases.append((name + " (density)", [(T, b * RHOR, "d") for T in np.linspace(low, 750, 200)]))
    for name, b in (("F", BF), ("G", BG), ("1", 1.0)):
        cases.append((name + " (temperature)", [(TC / b, rho, "t") for rho in np.linspace(0.01, 2.6, 300) * RHOR]))
    for label, states in cases:
        worst = [0.0] * 4
        n = 0
        for T, rho, kind in states:
            if not single(T, rho):
                continue
            n += 1
            e = 1e-9
            a = model(coef, T * (1 + e) if kind == "t" else T, rho * (1 - e) if kind == "d" else rho, wd, wt, True)
            b = model(coef, T * (1 - e) if kind == "t" else T, rho * (1 + e) if kind == "d" else rho, wd, wt, True)
            pa, _, cpa, _, _, ha, sa = a
            pb, _, cpb, _, _, hb, sb = b
            for k, d in enumerate((abs(pa / pb - 1), abs(ha - hb), abs(sa - sb), abs(cpa / cpb - 1))):
                worst[k] = max(worst[k], d)
        lines.append("#   %-16s %4d states: p %.1e, h %.1e kJ/kg, s %.1e kJ/(kg K), cp %.1e" % ((label, n) + tuple(worst)))
    return lines


def read_coefficients(path):
    vals = []
    with open(path) as f:
        for line in f:
            if line.startswith("ARRAY N "):
                vals += [float(x) for x in line.split()[2:]]
    return np.array(vals)


EOS = None


def main():
    global EOS
    args = [a for a in sys.argv[1:]]
    compare = None
    if "--compare" in args:
        k = args.index("--compare")
        compare = args[k + 1]
        del args[k:k + 2]
    if len(args) not in (1, 2):
        print(__doc__, file=sys.stderr)
        return 2
    EOS = href.Eos(os.path.join(args[0], NAME), args[0])
    coef = fit(EOS)
    for k in range(0, NT, 4):
        print("ARRAY N " + " ".join(repr(float(v)) for v in coef[k:k + 4]))
    print("# p(Tc, rho_r) = %.2f kPa" % model(coef, TC, RHOR)[0], file=sys.stderr)
    stability(coef)
    if compare:
        hard_d = {k: (WIDTH_DELTA[k] if k in ("A", "C") else 0.0) for k in WIDTH_DELTA}
        hard_t = {k: 0.0 for k in WIDTH_TAU}
        before = read_coefficients(compare)
        stability(before, hard_d, hard_t)
        report(EOS, "before (" + os.path.basename(compare) + ")", before, hard_d, hard_t)
        report(EOS, "after", coef, WIDTH_DELTA, WIDTH_TAU)
        print("# largest change across each bound, before:", file=sys.stderr)
        print("\n".join(switch_steps(before, hard_d, hard_t)), file=sys.stderr)
        print("# after:", file=sys.stderr)
        print("\n".join(switch_steps(coef, WIDTH_DELTA, WIDTH_TAU)), file=sys.stderr)
        near = near_critical_states(EOS)
        report(EOS, "near Tc, before", before, hard_d, hard_t, near)
        report(EOS, "near Tc, after", coef, WIDTH_DELTA, WIDTH_TAU, near)
    return 0


if __name__ == "__main__":
    sys.exit(main())
