#!/usr/bin/python3
"""States of the older real-fluid family (the "_mh" fluids and the blends)
within a kelvin of their critical temperature, worked out here from the
family's equations alone, for the tests of the inverse pairs beside Tc.

The equations are written anew from their definitions (Martin-Hou pressure,
enthalpy and entropy; the ln- or log10-form vapour-pressure lines; the
saturated-liquid density; the Clapeyron or blend enthalpy of vaporisation)
and evaluated with mpmath at 40 digits; only the coefficient records are
read from data/mh-fluids.txt and data/mh-fitted.txt. The vapour's volume at
(P, T) is the first root of the pressure equation where the isotherm
falls, met from the gas side by a ladder of volumes 2 % apart; within 5 % below Tc a root at or below the critical volume is the
liquid's, and the corresponding-states volume vc (Pc / P) (T / Tc) stands
for the vapour.

A two-phase state at (T, x): P from the vapour-pressure line (a blend: the
bubble line's Pb and the dew line's Pd, P = Pb + x (Pd - Pb)); the vapour
end at the dew pressure; v = vf + x (vg - vf), h = hg - (1 - x) hfg,
s = sg - (1 - x) hfg / T, u = h - J' P v. A vapour at (T, P) below the
saturation pressure has the vapour volume above.

Usage: tools/mh-near-critical-reference.py --tests    (the tests' values)
       tools/mh-near-critical-reference.py FLUID T_C x   (a two-phase state)
       tools/mh-near-critical-reference.py FLUID T_C P_kPa (a vapour, P < Psat)
Prints T [C], P [kPa], h, u [kJ/kg], s [kJ/kg-K], v [m^3/kg] and x, to 17
digits, in the factory's SI units.
"""
import os
import sys

import mpmath as mp

mp.mp.dps = 40

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
CODES = {"R11": 1, "R12": 2, "R13": 3, "R14": 4, "R22_mh": 5, "R114": 6, "R134a_mh": 9, "Ammonia_mh": 10,
         "Propane_mh": 15, "R141b": 20, "R407C": 21, "R410A": 22, "R404A": 23, "R507A": 24}
# Unit factors: those of the family's conversion to SI (exact psia per kPa,
# and the family's rounded factors for the other quantities).
KPA_PER_PSIA = mp.mpf("6.894757293168")
M3KG_PER_FT3LB = 1 / mp.mpf("16.01846")
KJKG_PER_BTULB = 1 / mp.mpf("0.42992")
KJKGK_PER_BTULBR = 1 / mp.mpf("0.238846")
J = mp.mpf("0.185053")
JPRIME = mp.mpf("0.18509")


def read_records(name):
    rec = {}
    for fname in ("mh-fitted.txt", "mh-fluids.txt"):  # printed values take precedence
        path = os.path.join(DATA, fname)
        if not os.path.exists(path):
            continue
        code = 0
        for line in open(path):
            t = line.strip()
            if not t or t.startswith("#"):
                continue
            if t.startswith("["):
                w = t[1:].split()
                code = int(w[1]) if len(w) > 1 and w[0] == "code" else 0
                continue
            if code == 0:
                continue
            w = t.split()
            try:
                i = int(w[0])
                val = float(w[1])
            except (ValueError, IndexError):
                continue
            rec.setdefault(code, {})[i] = mp.mpf(val)
    return rec


class Fluid:
    def __init__(self, name):
        self.code = CODES[name]
        r = read_records(name)[self.code]
        self.c = lambda i: r.get(i, mp.mpf(0))
        c = self.c
        self.R, self.b, self.k, self.alpha, self.cp = c(14), c(15), c(31), c(32), c(33)
        self.Pc, self.Tc, self.vc = c(41), c(42), c(43)
        self.blend = mp.nint(c(45)) > 0.001

    def A(self, i):
        return self.c(16 + 3 * (i - 2))

    def B(self, i):
        return self.c(17 + 3 * (i - 2))

    def C(self, i):
        return self.c(18 + 3 * (i - 2))

    def w(self, v):
        return min(max(v - self.b, mp.mpf("1e-5")), mp.mpf("1e12"))

    def E(self, T):
        return mp.exp(-self.k * T / self.Tc)

    def F(self, i, T):
        return self.A(i) + self.B(i) * T + self.C(i) * self.E(T)

    def pressure(self, v, T):
        w = self.w(v)
        P = self.R * T / w + sum(self.F(i, T) / w ** i for i in range(2, 6))
        y = self.alpha * v
        if y != 0 and abs(y) <= 30:
            U = mp.exp(y)
            P += self.F(6, T) / (U * (1 + self.cp * U))
        return P

    def psat(self, T):
        c = self.c
        if self.code <= 8:
            # The family's decimal logarithm divides by 2.3025851.
            lg = lambda z: mp.log(z) / mp.mpf("2.3025851")
            L = c(8) + c(9) / T + c(10) * lg(T) + c(11) * T
            if c(13) - T > 0:
                L += c(12) * ((c(13) - T) / T) * lg(c(13) - T)
            return mp.exp(mp.mpf("2.302585093") * L)
        a = 1 - T / self.Tc
        return mp.exp(c(8) / T + c(9) + c(10) * T + c(11) * (a ** 1.5 if a > 0 else 0) + c(12) * T * T)

    def pdew(self, T):
        c = self.c
        a = 1 - T / self.Tc
        return mp.exp(c(48) / T + c(49) + c(50) * T + c(51) * (a ** 1.5 if a > 0 else 0) + c(52) * T * T)

    def rho_liquid(self, T):
        c = self.c
        a = max(mp.mpf("1e-6"), 1 - T / self.Tc)
        t = mp.cbrt(a)
        return c(1) + c(2) * t + c(3) * t * t + c(4) * a + c(5) * t ** 4 + c(6) * mp.sqrt(a) + c(7) * a * a

    def vapour_volume(self, P, T):
        """The largest root of P(v, T) = P where the isotherm falls; within
        5 % below Tc a root not above vc gives way to the estimate. Below Tc
        a pressure above the (bubble) saturation pressure by more than 1e-5
        psia is a compressed liquid's, whose volume is the saturated
        liquid's."""
        if T < self.Tc and P - self.psat(T) > mp.mpf("1e-5"):
            return 1 / self.rho_liquid(T)
        f = lambda v: self.pressure(v, T) - P
        # The root met first by a ladder of volumes falling by 2 % from far
        # above the ideal gas's (and ten times the corresponding-states
        # volume): where the isotherm has two vapour roots within one rung
        # (a kelvin or less below Tc), this is the family's vapour.
        estimate = self.vc * (self.Pc / P) * (T / self.Tc)
        zTop = 100 if P > 2 * self.Pc else 2
        hi = max(zTop * self.R * T / P, 10 * estimate)
        lo = hi
        floor = self.b + mp.mpf("2e-5")
        root = None
        while lo > floor:
            lo2 = max(floor, lo / mp.mpf("1.02"))
            if f(lo) <= 0 and f(lo2) > 0:
                root = mp.findroot(f, (lo2, lo), solver="anderson")
                break
            lo = lo2
        below = T < self.Tc and abs(T / self.Tc - 1) <= mp.mpf("0.05")
        if below and (root is None or root <= self.vc):
            return self.vc * (self.Pc / P) * (T / self.Tc)
        return root

    def enthalpy(self, T, v, P):
        w, E = self.w(v), self.E(T)
        c = self.c
        h = c(34) * T + c(35) * T ** 2 / 2 + c(36) * T ** 3 / 3 + c(37) * T ** 4 / 4 - c(38) / T + J * P * v
        SA = SC = 0
        y = self.alpha * v
        if self.cp != 0 and y != 0 and abs(y) <= 30:
            U = mp.exp(y)
            I = (1 / self.alpha) * (1 / U - self.cp * mp.log(1 + 1 / (self.cp * U)))
            SA, SC = self.A(6) * I, self.C(6) * I
        h += J * (sum(self.A(i) / ((i - 1) * w ** (i - 1)) for i in range(2, 6)) + SA)
        h += J * E * (1 + self.k * T / self.Tc) * (sum(self.C(i) / ((i - 1) * w ** (i - 1)) for i in range(2, 6)) + SC)
        return h + c(39)

    def entropy(self, v, T):
        w, E = self.w(v), self.E(T)
        c = self.c
        s = (c(34) * mp.log(T) + c(35) * T + c(36) * T ** 2 / 2 + c(37) * T ** 3 / 3 - c(38) / (2 * T * T)
             + J * self.R * mp.log(w))
        SB = SC = 0
        y = self.alpha * v
        if self.cp != 0 and y != 0 and abs(y) <= 18:
            U = mp.exp(y)
            I = (1 / self.alpha) * (1 / U - self.cp * mp.log(1 + 1 / (self.cp * U)))
            SB, SC = self.B(6) * I, self.C(6) * I
        s -= J * (sum(self.B(i) / ((i - 1) * w ** (i - 1)) for i in range(2, 6)) + SB)
        s += J * E * (self.k / self.Tc) * (sum(self.C(i) / ((i - 1) * w ** (i - 1)) for i in range(2, 6)) + SC)
        return s + c(40)

    def hfg(self, P, vf, vg, T):
        c = self.c
        if self.blend and abs(T - self.Tc) > 1:
            l = mp.cbrt(1 - T / self.Tc) - c(56)
            h = c(57) + c(58) * l + c(59) * l ** 2 + c(60) * l ** 3 + c(61) * l ** 4
            return max(h, 0)
        if self.code <= 8:
            Fv, Ev = c(13), c(12)
            lg = mp.log(Fv - T) / mp.mpf("2.302585093") if Fv - T > 0 else 0
            dPdT = P * (-mp.mpf("2.302585093") * (c(9) + Ev * Fv * lg) / T ** 2 + (c(10) - Ev) / T
                        + mp.mpf("2.302585093") * c(11))
        else:
            a = 1 - T / self.Tc
            if a <= 0:
                a = mp.mpf("1e-6")
            dPdT = P * (-c(8) / T ** 2 + c(10) - mp.mpf("1.5") * c(11) * mp.sqrt(a) / self.Tc + 2 * c(12) * T)
        return J * T * (vg - vf) * dPdT

    def two_phase(self, T, x):
        Pb = self.psat(T)
        Pd = self.pdew(T) if self.blend else Pb
        vg = self.vapour_volume(Pd, T)
        vf = 1 / self.rho_liquid(T)
        hfg = self.hfg(Pd, vf, vg, T)
        P = Pb + x * (Pd - Pb)
        v = vf + x * (vg - vf)
        h = self.enthalpy(T, vg, Pd) - (1 - x) * hfg
        s = self.entropy(vg, T) - (1 - x) * hfg / T
        return P, h, h - JPRIME * P * v, s, v, x

    def vapour(self, T, P):
        v = self.vapour_volume(P, T)
        h = self.enthalpy(T, v, P)
        return P, h, h - JPRIME * P * v, self.entropy(v, T), v, 100


def si(T, st):
    P, h, u, s, v, x = st
    return (T / mp.mpf("1.8") - mp.mpf("273.15"), P * KPA_PER_PSIA, h * KJKG_PER_BTULB, u * KJKG_PER_BTULB,
            s * KJKGK_PER_BTULBR, v * M3KG_PER_FT3LB, x)


def kelvin_c(T_R):
    return T_R / mp.mpf("1.8") - mp.mpf("273.15")


def rankine(TC):
    return (mp.mpf(TC) + mp.mpf("273.15")) * mp.mpf("1.8")


def test_values():
    """The values tests/properties/test_mh_last_kelvin.cpp quotes."""
    n = lambda x: mp.nstr(x, 17)
    print("# two-phase states: fluid T[C] x -> P h u s v")
    for name, TC, x in (("Ammonia_mh", "132.2775", "0.45687319071527654"), ("Ammonia_mh", "132.2774", "0.9012992675825126"),
                        ("Ammonia_mh", "132.2776", "0.3"), ("Ammonia_mh", "131.5967603", "1"),
                        ("Ammonia_mh", "131.5135961", "0"), ("R507A", "70.7385", "0.21118802738735643"),
                        ("R410A", "72.09440534666533", "0.1666355771192497"), ("R12", "112.0147002", "0.999676643"),
                        ("R11", "197.9838289", "1")):
        fl = Fluid(name)
        T = rankine(TC)
        print(name, TC, x, " ".join(n(v) for v in si(T, fl.two_phase(T, mp.mpf(x)))[1:6]))
    fl = Fluid("R507A")
    for TC in ("70.73", "70.73854400044", "70.74", "70.8"):
        print("R507A h at", TC, "C and x 0.21118802738735643:",
              n(si(rankine(TC), fl.two_phase(rankine(TC), mp.mpf("0.21118802738735643")))[2]))
    fl = Fluid("R410A")
    x = mp.mpf("0.1666355771192497")
    u0 = fl.two_phase(rankine("72.09440534666533"), x)[2]
    T2 = mp.findroot(lambda T: fl.two_phase(T, x)[2] - u0, (rankine("72.119"), rankine("72.12")), solver="anderson")
    print("R410A's other state of that u and x:", n(kelvin_c(T2)), "C", " ".join(n(v) for v in si(T2, fl.two_phase(T2, x))[1:6]))
    fl = Fluid("R410A")
    # A compressed liquid by (h, v): h = h_f + J' (P - Psat) v at the T of v.
    h, v = mp.mpf("228.829396357598648187") / KJKG_PER_BTULB, mp.mpf("0.0022435201499659252553") / M3KG_PER_FT3LB
    T = mp.findroot(lambda T: 1 / fl.rho_liquid(T) - v, rankine("71.87"))
    hf = fl.two_phase(T, 0)[1]
    P = fl.psat(T) + (h - hf) / (JPRIME * v)
    print("R410A liquid of h 228.829396357598648187 and v 0.0022435201499659252553:", n(kelvin_c(T)), "C",
          n(P * KPA_PER_PSIA), "kPa")
    # Vapours by (u, v) and (P, s): their values at (T, P).
    for TC, PK in (("72.1272008640671990209", "4944.41365498240508"), ("71.9441549575", "4916.60495078031200178")):
        st = si(rankine(TC), fl.vapour(rankine(TC), mp.mpf(PK) / KPA_PER_PSIA))
        print("R410A vapour at", TC, "C and", PK, "kPa: u", n(st[3]), "s", n(st[4]), "v", n(st[5]))
    # The liquid of that s at 4916.60495078031200178 kPa: the saturated
    # liquid's s at its T (below the bubble temperature of P).
    s0 = fl.vapour(rankine("71.9441549575"), mp.mpf("4916.60495078031200178") / KPA_PER_PSIA)[3]
    TL = mp.findroot(lambda T: fl.two_phase(T, 0)[3] - s0, rankine("71.64"))
    print("R410A liquid of that s:", n(kelvin_c(TL)), "C, bubble pressure", n(fl.psat(TL) * KPA_PER_PSIA), "kPa")
    fl = Fluid("Ammonia_mh")
    T = fl.Tc * (1 - mp.mpf("1e-6"))
    print("Ammonia_mh saturated liquid at Tc (1 - 1e-6):", n(kelvin_c(T)), "C, v", n(si(T, fl.two_phase(T, 0))[5]))
    fl = Fluid("Propane_mh")
    print("Propane_mh Tc", n(kelvin_c(fl.Tc)), "C, line top", n(fl.psat(fl.Tc) * KPA_PER_PSIA), "kPa, Pc",
          n(fl.Pc * KPA_PER_PSIA), "kPa")
    fl = Fluid("R410A")
    P = mp.mpf("4906.19278986699") / KPA_PER_PSIA
    TB = mp.findroot(lambda T: fl.psat(T) - P, fl.Tc - 1)
    print("R410A bubble liquid at 4906.19278986699 kPa:", n(kelvin_c(TB)), "C, v",
          n(1 / fl.rho_liquid(TB) * M3KG_PER_FT3LB), "; dew pressure there", n(fl.pdew(TB) * KPA_PER_PSIA))
    for TC, v in (("72.12232089937453", "0.002042830143851156"), ("72.125303269826945729", "0.00203679156668268168979")):
        T = rankine(TC)
        veng = mp.mpf(v) / M3KG_PER_FT3LB
        Pb = fl.psat(T)
        P = mp.findroot(lambda PP: fl.vapour_volume(PP, T) - veng, Pb * (1 - mp.mpf("1e-5")))
        print("R410A vapour at", TC, "C of", v, ": P", n(P * KPA_PER_PSIA), "kPa; bubble", n(Pb * KPA_PER_PSIA),
              "dew", n(fl.pdew(T) * KPA_PER_PSIA))


def main():
    if sys.argv[1] == "--tests":
        return test_values()
    name, TC, q = sys.argv[1], mp.mpf(sys.argv[2]), mp.mpf(sys.argv[3])
    fl = Fluid(name)
    T = (TC + mp.mpf("273.15")) * mp.mpf("1.8")
    st = fl.two_phase(T, q) if q <= 1 else fl.vapour(T, q / KPA_PER_PSIA)
    names = ("T", "P", "h", "u", "s", "v", "x")
    print(" ".join("%s=%s" % (n, mp.nstr(val, 17)) for n, val in zip(names, si(T, st))))
    print("Tc=%s C" % mp.nstr(fl.Tc / mp.mpf("1.8") - mp.mpf("273.15"), 12))


if __name__ == "__main__":
    main()
