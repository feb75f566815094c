#!/usr/bin/python3
"""Independent evaluation of the top of an equation-of-state fluid's own
saturation line, from the residual terms of its data file
(data/fluids/<Name>.txt: the RES lines and the constants Tc, Pc, vc or rhoc
or rhocmolar, Mw, R), in 40-digit arithmetic (mpmath).  Nothing of the
program's property code is used.

The ideal part of every data file is ln(delta) plus a function of T alone,
so two phases at one T have one Gibbs energy when
    J = delta (1 + delta phir_d)              (the reduced pressure) and
    K = phir + delta phir_d + ln(delta)
agree; this is also the equal-area rule on the pressure alone (the area
under p over v between the phases is R T times the difference of
phir + ln(delta)).  Krypton and Xenon have no RES lines: their residual
part is the switched polynomial of tools/fit-switched-polynomial.py, whose
Helmholtz energy steps at a fixed density below Tc (terms of delta^0 and
the ideal part's liquid correction), so that near Tc no two phases of one
pressure have one Gibbs energy.  For them the command "area" gives the pair
of equal areas on the isotherm (the pressure alone, the fit tool's model with
the data file's ARRAY N, in double precision: about 1E-10).

Usage:
  tools/saturation-line-ends.py [--data DIR] critical Fluid ...
      the equation's own critical point (where dJ/ddelta and d2J/ddelta2
      vanish, the root nearest the file's Tc and critical density): T_c,
      P_c, rho_c, against the file's Tc and Pc.  An equation whose
      reducing point was made an inflection point can have such a root
      inside its dome (ethanol's, at Tc, where "line" still finds two
      phases): "line" just below the T_c found tells.
  tools/saturation-line-ends.py [--data DIR] line Fluid T1 [T2 ...]
      the saturated pressure and volumes at each T (K): P kPa, vL, vV m^3/kg
  tools/saturation-line-ends.py [--data DIR] area Krypton|Xenon T1 [T2 ...]
      the equal-area pair at each T: P kPa, vL, vV m^3/kg (or the
      flattest state where the isotherm has no loop)
  tools/saturation-line-ends.py [--data DIR] stable Krypton|Xenon T1 [T2 ...]
      the saturated pair at each T of the switched polynomial with its steps
      of the Gibbs energy: the pair of one pressure and one Gibbs energy
      (the liquid's g taken with the d = 0 terms switched at BOUNDS D and the
      liquid correction at DELTAL) where the two rising branches have one
      (the lowest such where g steps inside the overlap); else the pressure at which the phase of least g changes from the
      vapour to the liquid: where the liquid's g lies below the vapour's at
      every pressure both branches reach, the one at which the liquid branch
      begins (its spinodal, the lowest pressure of a stable liquid), with
      the vapour of that pressure; where the vapour's lies below, the one at
      which the vapour branch ends, with the liquid of that pressure; where
      the isotherm has no loop, its flattest state; P kPa, vL, vV m^3/kg and
      g_V - g_L over R T
  tools/saturation-line-ends.py [--data DIR] flat Fluid T1 [T2 ...]
      the state where the isotherm T is flattest (the line's continuation
      above the equation's own critical point): P kPa, v m^3/kg
"""
import os
import sys

import mpmath as mp

mp.mp.dps = 40

HERE = os.path.dirname(os.path.abspath(__file__))


class Fluid:
    def __init__(self, path):
        self.const = {}
        self.terms = []
        with open(path) as f:
            for raw in f:
                line = raw.split("#", 1)[0].split()
                if not line:
                    continue
                key = line[0].upper()
                if key == "CONST":
                    self.const[line[1]] = mp.mpf(line[2])
                elif key == "RES":
                    self.terms.append((line[1].upper(), [self.num(x) for x in line[2:]]))
        c = self.const
        self.Tc, self.Pc, self.M, self.Rmol = c["Tc"], c["Pc"], c["Mw"], c["R"]
        if "vc" in c:
            self.rhoc = 1 / c["vc"]
        elif "rhoc" in c:
            self.rhoc = c["rhoc"]
        else:
            self.rhoc = c["rhocmolar"] * self.M
        self.R = self.Rmol / self.M  # kJ/(kg K)

    @staticmethod
    def num(s):
        if "/" in s:
            a, b = s.split("/")
            return mp.mpf(a) / mp.mpf(b)
        return mp.mpf(s)

    def phir(self, tau, d):
        s = mp.mpf(0)
        for form, a in self.terms:
            if form == "POLY":
                n, dd, t = a
                s += n * d**dd * tau**t
            elif form == "EXP":
                n, dd, t, c = a
                s += n * d**dd * tau**t * mp.exp(-d**c)
            elif form == "SEXP":
                n, dd, t, c, g, sc = a
                s += n * d**dd * tau**t * mp.exp(-g * (sc * d) ** c)
            elif form == "GAUSS":
                n, dd, t, al, be, ga, ep = a
                s += n * d**dd * tau**t * mp.exp(-al * (d - ep) ** 2 - be * (tau - ga) ** 2)
            elif form == "NONANALYTIC":
                n, aa, b, A, B, C, D, beta = a
                u = (d - 1) ** 2
                theta = (1 - tau) + A * (u ** (1 / (2 * beta)) if u > 0 else 0)
                Delta = theta**2 + B * (u**aa if u > 0 else 0)
                psi = mp.exp(-C * u - D * (tau - 1) ** 2)
                s += n * (Delta**b if Delta > 0 else 0) * d * psi
            elif form == "DAMPED":
                n, t, g = a
                s += n * tau**t * (mp.exp(-g * d * d) - 1)
            else:
                raise ValueError("unknown term form " + form)
        return s

    def derivs(self, tau, d):
        """phir, phir_d, phir_dd at (tau, delta)."""
        f = lambda x: self.phir(tau, x)
        return f(d), mp.diff(f, d, 1), mp.diff(f, d, 2)

    def J(self, tau, d):
        _, f1, _ = self.derivs(tau, d)
        return d * (1 + d * f1)

    def JK(self, tau, d):
        f0, f1, f2 = self.derivs(tau, d)
        J = d * (1 + d * f1)
        Jd = 1 + 2 * d * f1 + d * d * f2
        K = f0 + d * f1 + mp.log(d)
        return J, Jd, K

    def pressure(self, T, d):
        return self.rhoc * d * self.R * T * (1 + d * self.derivs(self.Tc / T, d)[1])

    def critical(self):
        """(T, delta) where dJ/ddelta = d2J/ddelta2 = 0, from (Tc, 1)."""
        def Jd(tau, d):
            return mp.diff(lambda x: self.J(tau, x), d, 1)

        def eqs(tau, d):
            return [Jd(tau, d), mp.diff(lambda x: self.J(tau, x), d, 2)]

        tau, d = mp.findroot(eqs, (mp.mpf(1), mp.mpf(1)), tol=mp.mpf(10) ** -30)
        T = self.Tc / tau
        return T, self.pressure(T, d), d * self.rhoc

    def equilibrium(self, T, dl, dv):
        tau = self.Tc / T

        def eqs(a, b):
            Ja, _, Ka = self.JK(tau, a)
            Jb, _, Kb = self.JK(tau, b)
            return [Ja - Jb, Ka - Kb]

        a, b = mp.findroot(eqs, (mp.mpf(dl), mp.mpf(dv)), tol=mp.mpf(10) ** -28)
        if not a > b * (1 + mp.mpf(10) ** -8):
            raise ValueError("trivial")
        return self.pressure(T, b), 1 / (a * self.rhoc), 1 / (b * self.rhoc)

    def flattest(self, T):
        tau = self.Tc / T
        Jd = lambda x: mp.diff(lambda y: self.J(tau, y), x, 1)
        d = mp.findroot(lambda x: mp.diff(Jd, x, 1), mp.mpf(1))
        return self.pressure(T, d), 1 / (d * self.rhoc)

    def line(self, T, Tcrit=None, dcrit=None):
        """The pair at T, marched from 0.98 of the own critical temperature
        (the coexisting half-width scaled by the cube root of the distance)."""
        if Tcrit is None:
            Tcrit, _, rc = self.critical()
            dcrit = rc / self.rhoc
        T = mp.mpf(T)
        if T >= Tcrit:
            raise ValueError("above the own critical point")
        # a start far enough below: scan the isotherm for the loop
        Ts = min(Tcrit * mp.mpf("0.98"), T)
        tau = self.Tc / Ts
        xs = [dcrit * (mp.mpf("0.2") + mp.mpf("2.6") * i / 400) for i in range(401)]
        Js = [self.J(tau, x) for x in xs]
        imax = next(i for i in range(1, 400) if Js[i] >= Js[i - 1] and Js[i] > Js[i + 1])
        imin = next(i for i in range(399, 0, -1) if Js[i] <= Js[i + 1] and Js[i] < Js[i - 1])
        Jm = (Js[imax] + Js[imin]) / 2
        dv = next(xs[i] for i in range(imax, 0, -1) if Js[i - 1] <= Jm)
        dl = next(xs[i] for i in range(imin, 400) if Js[i + 1] >= Jm)
        P, vl, vv = self.equilibrium(Ts, dl, dv)
        dl, dv = 1 / (vl * self.rhoc), 1 / (vv * self.rhoc)
        D = Tcrit - Ts
        while D > Tcrit - T:
            nxt = max(Tcrit - T, D * mp.mpf("0.7"))
            shrink = mp.cbrt(nxt / D)
            mid, half = (dl + dv) / 2, (dl - dv) / 2 * shrink
            P, vl, vv = self.equilibrium(Tcrit - nxt, mid + half, mid - half)
            dl, dv = 1 / (vl * self.rhoc), 1 / (vv * self.rhoc)
            D = nxt
        return P, vl, vv


def load_switched(data, name):
    """The fit tool of krypton's and xenon's switched polynomial, the data
    file's path and its coefficients."""
    import importlib.util
    saved = sys.argv
    sys.argv = [saved[0], data, "krypton" if name == "Krypton" else "xenon"]
    found = importlib.util.spec_from_file_location("switched", os.path.join(HERE, "fit-switched-polynomial.py"))
    sw = importlib.util.module_from_spec(found)
    found.loader.exec_module(sw)
    sys.argv = saved
    path = os.path.join(data, name + ".txt")
    return sw, path, sw.read_coefficients(path)


def switched_area(data, name, temps):
    """Equal-area pairs of krypton's or xenon's switched polynomial."""
    import numpy as np
    from scipy import integrate, optimize
    sw, path, coef = load_switched(data, name)
    bands = []
    with open(path) as f:
        for line in f:
            if line.startswith("ARRAY BANDS "):
                bands = [float(x) for x in line.split()[2:]]
    wd = dict(sw.WIDTH_DELTA)
    wt = dict(sw.WIDTH_TAU)
    for k, w in zip("ABCDEFGH", bands):
        if k in ("F", "G"):
            wt[k] = w
        else:
            wd[k] = w
    rc = sw.RHOR
    for Tq in temps:
        T = float(Tq)
        p = lambda r: sw.model(coef, T, r, wd, wt)[0]
        rs = np.linspace(0.2 * rc, 3.0 * rc, 1401)
        ps = np.array([p(r) for r in rs])
        a = next((i for i in range(1, len(rs) - 1) if ps[i] >= ps[i - 1] and ps[i] > ps[i + 1]), None)
        b = next((i for i in range(len(rs) - 2, 0, -1) if ps[i] <= ps[i + 1] and ps[i] < ps[i - 1]), None)
        if a is None or b is None or b <= a:
            dslope = lambda r: (p(r * (1 + 1e-5)) - 2 * p(r) + p(r * (1 - 1e-5)))
            i = int(np.argmin(np.diff(ps)))
            r = optimize.brentq(lambda x: dslope(x), rs[max(i - 2, 0)], rs[min(i + 3, len(rs) - 1)])
            print("%s T %s  flattest: P %.12g  v %.12g" % (name, Tq, p(r), 1 / r))
            continue

        def roots(P):
            rv = optimize.brentq(lambda r: p(r) - P, rs[0], rs[a], xtol=1e-14, rtol=1e-15)
            rl = optimize.brentq(lambda r: p(r) - P, rs[b], rs[-1], xtol=1e-14, rtol=1e-15)
            return rv, rl

        def area(P):
            rv, rl = roots(P)
            val, _ = integrate.quad(lambda r: (p(r) - P) / (r * r), rv, rl, epsabs=0, epsrel=1e-13, limit=200)
            return val
        lo, hi = max(ps[b], ps[0]), min(ps[a], ps[-1])
        P = optimize.brentq(area, lo + 1e-9 * (hi - lo), hi - 1e-9 * (hi - lo), xtol=1e-12, rtol=1e-15)
        rv, rl = roots(P)
        print("%s T %s  P %.12g  vL %.12g  vV %.12g" % (name, Tq, P, 1 / rl, 1 / rv))


def switched_stable(data, name, temps):
    """The saturated pairs of krypton's or xenon's switched polynomial, the
    Gibbs energy with its plain steps (see "stable" above)."""
    import math

    import numpy as np
    from scipy import optimize
    sw, path, coef = load_switched(data, name)
    const, bands, bounds = {}, [], []
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) >= 3 and w[0] == "CONST":
                const[w[1]] = w[2]
            elif line.startswith("ARRAY BANDS "):
                bands = [float(x) for x in w[2:]]
            elif line.startswith("ARRAY BOUNDS "):
                bounds = [float(x) for x in w[2:]]
    wd = dict(sw.WIDTH_DELTA)
    wt = dict(sw.WIDTH_TAU)
    for k, w in zip("ABCDEFGH", bands):
        if k in ("F", "G"):
            wt[k] = w
        else:
            wd[k] = w
    deltal = float(const["DELTAL"])
    rc, tc, rs_ = sw.RHOR, sw.TC, sw.RS

    def q(T, r):
        B, _ = sw.basis(tc / T, r / rc, wd, wt)  # the terms; the correction below
        return coef @ B

    def p(T, r):
        return r * rs_ * T * (1 + q(T, r)[1])

    def slope(T, r):  # dp/drho over R T
        v = q(T, r)
        return 1 + 2 * v[1] + v[4]

    def g(T, r):  # Gibbs energy over R T, less a function of T alone
        tau, d = tc / T, r / rc
        v = q(T, r)
        out = v[0] + v[1] + math.log(d)
        if d > deltal and tau > 1:
            out += sum(c * tau ** k for k, c in sw.G.items()) + sw.GLN * math.log(tau)
        return out

    for Tq in temps:
        T = float(Tq)
        # the loop within a few tenths of Tc lies near the reducing density:
        # the spinodals where the slope, sampled every 1E-3 of it, turns
        rs = np.linspace(0.5 * rc, 1.6 * rc, 1101)
        slopes = [slope(T, r) for r in rs]
        neg = [i for i, k in enumerate(slopes) if k < 0]
        if not neg:
            # no loop: the flattest state, where the slope is least
            i = int(np.argmin(slopes))
            r = optimize.brentq(lambda x: slope(T, x * (1 + 1e-6)) - slope(T, x * (1 - 1e-6)), rs[i - 1], rs[i + 1],
                                xtol=1e-15, rtol=1e-15)
            print("%s T %s  P %.12g  v %.12g  (flattest state)" % (name, Tq, p(T, r), 1 / r))
            continue
        if neg[0] == 0 or neg[-1] == len(rs) - 1:
            print("%s T %s  loop beyond the samples" % (name, Tq))
            continue
        ra = optimize.brentq(lambda r: slope(T, r), rs[neg[0] - 1], rs[neg[0]], xtol=1e-15, rtol=1e-15)
        rb = optimize.brentq(lambda r: slope(T, r), rs[neg[-1]], rs[neg[-1] + 1], xtol=1e-15, rtol=1e-15)
        rs = (0.2 * rc, 3.0 * rc)
        pa, pb = p(T, ra), p(T, rb)

        def vapour(P):
            return optimize.brentq(lambda r: p(T, r) - P, rs[0], ra, xtol=1e-15, rtol=1e-15)

        def liquid(P):
            return optimize.brentq(lambda r: p(T, r) - P, rb, rs[-1], xtol=1e-15, rtol=1e-15)

        def dg(P):
            return g(T, vapour(P)) - g(T, liquid(P))

        lo, hi = pb + 1e-12 * pb, pa - 1e-12 * pa
        glo, ghi = dg(lo), dg(hi)
        # the lowest pressure where g_V - g_L rises through 0 (not across a
        # step of g): 48 samples of the overlap
        Ps = [lo + (hi - lo) * k / 48 for k in range(49)]
        gs = [glo] + [dg(x) for x in Ps[1:-1]] + [ghi]
        P = None
        for k in range(48):
            if gs[k] < 0 < gs[k + 1]:
                root = optimize.brentq(dg, Ps[k], Ps[k + 1], xtol=1e-13, rtol=1e-15)
                if abs(dg(root)) < 1e-10:
                    P = root
                    break
        if P is not None:
            rv, rl, kind = vapour(P), liquid(P), "equal g"
        elif glo > 0:
            P, rv, rl, kind = pb, vapour(pb), rb, "liquid's spinodal"
        else:
            P, rv, rl, kind = pa, ra, liquid(pa), "vapour's spinodal"
        print("%s T %s  P %.12g  vL %.12g  vV %.12g  gV-gL %.3g  (%s)" %
              (name, Tq, P, 1 / rl, 1 / rv, g(T, rv) - g(T, rl), kind))


def main(argv):
    data = os.path.join(HERE, "..", "data", "fluids")
    if len(argv) > 1 and argv[0] == "--data":
        data = argv[1]
        argv = argv[2:]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    cmd, names = argv[0], argv[1:]
    if cmd == "critical":
        for name in names:
            fl = Fluid(os.path.join(data, name + ".txt"))
            if not fl.terms or all(t[1][0] == 0 for t in fl.terms):
                print("%s: no residual terms in the data file" % name)
                continue
            T, P, rho = fl.critical()
            print("%-20s Tc_own %s K (file %s, %+.4f K)  Pc_own %s kPa (file %s, %+.3f kPa)  rhoc_own %s" %
                  (name, mp.nstr(T, 12), mp.nstr(fl.Tc, 10), float(T - fl.Tc), mp.nstr(P, 12),
                   mp.nstr(fl.Pc, 10), float(P - fl.Pc), mp.nstr(rho, 10)))
        return 0
    if cmd == "stable":
        switched_stable(data, names[0], names[1:])
        return 0
    if cmd == "area":
        switched_area(data, names[0], names[1:])
        return 0
    fl = Fluid(os.path.join(data, names[0] + ".txt"))
    if cmd == "line":
        Tcrit, _, rc = fl.critical()
        for T in names[1:]:
            P, vl, vv = fl.line(mp.mpf(T), Tcrit, rc / fl.rhoc)
            print("%s T %s  P %s  vL %s  vV %s" % (names[0], T, mp.nstr(P, 15), mp.nstr(vl, 15), mp.nstr(vv, 15)))
        return 0
    if cmd == "flat":
        for T in names[1:]:
            P, v = fl.flattest(mp.mpf(T))
            print("%s T %s  P %s  v %s" % (names[0], T, mp.nstr(P, 15), mp.nstr(v, 15)))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
