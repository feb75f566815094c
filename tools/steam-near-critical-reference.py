#!/usr/bin/python3
"""Prints the table of the test of water (1984) states given by T and P in the
last kelvin below the critical point: for each temperature and each pressure
a little below and above the saturation pressure, the phase mark and the
volume of the fundamental equation's root on that side; where the isotherm
has no root on that side (a pressure between the top of the vapour branch
and the line), its one root, the liquid's, marked -100 and flagged.

An independent evaluation of the fundamental equation of Haar, Gallagher and
Kell (NBS/NRC Steam Tables, 1984) at 40 digits with mpmath: the base
function in the excluded volume b(T), the 36 terms in (1 - exp(-rho)) and
T0/T and the 4 Gaussian terms, from the published form; the pressure is
rho^2 dA/drho differentiated term by term. Units of the equation: T in K,
rho in g/cm^3, P in MPa, A in J/g, R = 0.461522 J/g-K.

The roots: the vapour's is the first crossing of P walking up the isotherm
from a dilute gas (below the first density where dP/drho turns negative),
the liquid's the first walking down from a dense liquid (above the last);
each by bisection. The saturation pressure of the equation is the pressure
of equal Gibbs energy of those two roots. The program's saturation line is
that pressure up to 646.3 K and above it the auxiliary vapour-pressure
equation (its 8 coefficients, scaled to 647.1422 K and 22.064 MPa), which
lies above the top of the equation's vapour branch within 0.3 K of Tc: the
table's pressures are relative to the program's line, and the script prints
both lines and the isotherm's turning pressures.

Run: /usr/bin/python3 tools/steam-near-critical-reference.py   (about 3 minutes)
"""
import mpmath as mp

mp.mp.dps = 40
F = mp.mpf

R = F('0.461522')
T0 = F('647.073')
P0 = F('0.101325')
ALPHA, BETA, GAMMA = F(11), F('44.333333333333'), F('3.5')
# b(T) = b0 + b1 ln(T/T0) + b3 (T0/T)^3 + b5 (T0/T)^5
B_LOG = F('-0.3540782')
B_POW = {0: F('0.7478629'), 3: F('0.007159876'), 5: F('-0.003528426')}
# B(T) = sum B_j (T0/T)^j
BB_POW = {0: F('1.1278334'), 1: F('-0.5944001'), 2: F('-5.010996'), 4: F('0.63684256')}
G = [F(c) for c in '''
-530.62968529023 2274.4901424408 787.79333020687 -69.830527374994
17863.832875422 -39514.731563338 33803.884280753 -13855.050202703
-256374.3661326 482125.75981415 -341830.1696966 122231.56417448
1179743.3655832 -2173481.0110373 1082995.216862 -254419.98064049
-3137777.4947767 5291191.0757704 -1380257.7177877 -251099.14369001
4656182.6115608 -7275277.3275387 417742.46148294 1401635.8244614
-3155523.1392127 4792966.6384584 409126.64781209 -1362636.9388386
696252.20862664 -1083490.0096447 -227228.27401688 383654.8600066
6883.3257944332 21757.245522644 -2662.794482977 -70730.418082074
-0.225 -1.68 0.055 -93.0'''.split()]
# Terms 1..36: g_i/k_i (T0/T)^l_i (1 - exp(-rho))^k_i.
K = [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [6] * 4 + [7] * 4 + [9] * 4 + [3, 3, 1, 5]
L = [1, 2, 4, 6] * 8 + [0, 3, 3, 3]
# Terms 37..40: g_i d^l_i exp(-a_i d^k_i - b_i t^2), d = rho/rho_i - 1, t = T/T_i - 1.
GK = [2, 2, 2, 4]
GL = [0, 2, 0, 0]
RHO_I = [F('0.319')] * 3 + [F('1.55')]
T_I = [F(640), F(640), F('641.6'), F(270)]
A_I = [F(34), F(40), F(30), F(1050)]
B_I = [F(20000), F(20000), F(40000), F(25)]
AUX = [F(c) for c in '-7.8889166 2.5514255 -6.716169 33.239495 -105.38479 174.35319 -148.39348 48.631602'.split()]


def b_and_B(T):
    tau = T0 / T
    b = B_LOG * mp.log(T / T0) + sum(c * tau**j for j, c in B_POW.items())
    return b, sum(c * tau**j for j, c in BB_POW.items())


def helmholtz(rho, T):
    """A(rho, T) without the ideal-gas part that depends on T alone (J/g)."""
    tau = T0 / T
    b, B = b_and_B(T)
    y = rho * b / 4
    base = R * T * (-mp.log(1 - y) - (BETA - 1) / (1 - y) + (ALPHA + BETA + 1) / (2 * (1 - y)**2) +
                    4 * y * (B / b - GAMMA) - (ALPHA - BETA + 3) / 2 + mp.log(rho * R * T / P0))
    z = 1 - mp.exp(-rho)
    res = sum(G[i] / K[i] * tau**L[i] * z**K[i] for i in range(36))
    for a in range(4):
        d = rho / RHO_I[a] - 1
        t = T / T_I[a] - 1
        res += G[36 + a] * d**GL[a] * mp.exp(-A_I[a] * d**GK[a] - B_I[a] * t * t)
    return base + res


def pressure(rho, T):
    """rho^2 dA/drho (MPa), term by term."""
    tau = T0 / T
    b, B = b_and_B(T)
    x = 1 - rho * b / 4
    dbase = R * T * ((1 / x - (BETA - 1) / x**2 + (ALPHA + BETA + 1) / x**3 + 4 * (B / b - GAMMA)) * b / 4 + 1 / rho)
    e = mp.exp(-rho)
    z = 1 - e
    dres = sum(G[i] * tau**L[i] * z**(K[i] - 1) * e for i in range(36))
    for a in range(4):
        d = rho / RHO_I[a] - 1
        t = T / T_I[a] - 1
        f = mp.exp(-A_I[a] * d**GK[a] - B_I[a] * t * t) / RHO_I[a]
        dres += G[36 + a] * f * ((GL[a] * d**(GL[a] - 1) if GL[a] else 0) - A_I[a] * GK[a] * d**(GK[a] - 1 + GL[a]))
    return rho * rho * (dbase + dres)


def gibbs(rho, T):
    return helmholtz(rho, T) + pressure(rho, T) / rho


def bisect(f, a, b, n=140):
    fa = f(a)
    for _ in range(n):
        m = (a + b) / 2
        fm = f(m)
        if fm == 0:
            return m
        if (fm > 0) == (fa > 0):
            a, fa = m, fm
        else:
            b = m
    return (a + b) / 2


def slope(rho, T):
    return mp.diff(lambda r: pressure(r, T), rho)


def turning_points(T, lo=F('0.15'), hi=F('0.55'), n=200):
    """Densities where dP/drho changes sign, low to high."""
    out = []
    xs = [lo + (hi - lo) * i / n for i in range(n + 1)]
    prev = slope(xs[0], T)
    for a, b in zip(xs, xs[1:]):
        cur = slope(b, T)
        if (prev > 0) != (cur > 0):
            out.append(bisect(lambda r: slope(r, T), a, b, 100))
        prev = cur
    return out


def vapour_root(T, p, turns):
    if not p < pressure(turns[0], T):
        return None
    return bisect(lambda r: pressure(r, T) - p, F('1e-6'), turns[0])


def liquid_root(T, p, turns):
    if not p > pressure(turns[-1], T):
        return None
    return bisect(lambda r: pressure(r, T) - p, turns[-1], F('1.2'))


def saturation_pressure(T, turns):
    """Equal Gibbs energy of the outermost roots (MPa)."""
    lo, hi = pressure(turns[-1], T), pressure(turns[0], T)
    dg = lambda p: gibbs(liquid_root(T, p, turns), T) - gibbs(vapour_root(T, p, turns), T)
    return bisect(dg, lo * (1 + F('1e-30')), hi * (1 - F('1e-30')), 130)


def auxiliary_pressure(T):
    tc, pc = F('647.1422'), F('22.064')
    w = 1 - T / tc
    return pc * mp.exp(sum(AUX[i] * w**(F(i + 2) / 2) for i in range(8)) * tc / T)


def main():
    print('// T (C), P (kPa), mark (100 below the saturation pressure, -100 above),')
    print('// v (m^3/kg) of the root on that side, and whether that side has one')
    print('// (false: the isotherm\'s one root, of the other side, with its mark)')

    def row(tc, p, sign, T, turns):
        root = vapour_root(T, p, turns) if sign < 0 else liquid_root(T, p, turns)
        mark, own = (100 if sign < 0 else -100), 'true'
        if root is None:
            root = liquid_root(T, p, turns) if sign < 0 else vapour_root(T, p, turns)
            mark, own = -mark, 'false'
        print('{%sL, %sL, %d, %sL, %s},' % (tc, mp.nstr(p * 1000, 17), mark, mp.nstr(1 / root / 1000, 15), own))

    for tc in ('373.0', '373.7', '373.9', '373.94'):
        T = F(tc) + F('273.15')
        turns = turning_points(T)
        ps_eq = saturation_pressure(T, turns)
        ps = ps_eq if T <= F('646.3') else auxiliary_pressure(T)
        print('// %s C: equal-Gibbs saturation pressure %s kPa, auxiliary %s kPa, line %s kPa; '
              'turning pressures %s kPa' % (tc, mp.nstr(ps_eq * 1000, 12), mp.nstr(auxiliary_pressure(T) * 1000, 12),
                                            mp.nstr(ps * 1000, 12), ', '.join(mp.nstr(pressure(r, T) * 1000, 10)
                                                                              for r in turns)))
        for f in ('1e-6', '1e-5', '1e-4', '1e-3'):
            for sign in (-1, 1):
                row(tc, ps * (1 + sign * F(f)), sign, T, turns)
    # A temperature 0.28 K below Tc with pressures given in kPa: between the
    # top of the vapour branch and the line (no vapour root), a part in 1E6
    # to 1E3 of a kPa under that top, and between the equal-Gibbs pressure
    # and the top (vapour roots the line calls stable).
    tc = '373.7044199525893'
    T = F(tc) + F('273.15')
    turns = turning_points(T)
    ps = auxiliary_pressure(T)
    top = pressure(turns[0], T)
    print('// %s C: line %s kPa, equal-Gibbs %s kPa, top of the vapour branch %s kPa'
          % (tc, mp.nstr(ps * 1000, 15), mp.nstr(saturation_pressure(T, turns) * 1000, 12), mp.nstr(top * 1000, 15)))
    for p in (ps - F('0.001'), F('21987.032650872374') / 1000, F('21984.0') / 1000, F('21983.0') / 1000):
        row(tc, p, -1, T, turns)
    for below in ('1e-6', '1e-5', '1e-4', '1e-3'):
        # Rounded to 17 digits as the test gives it.
        row(tc, mp.mpf(mp.nstr(top * 1000 - F(below), 17)) / 1000, -1, T, turns)


if __name__ == '__main__':
    main()
