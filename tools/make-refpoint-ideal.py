#!/usr/bin/python3
"""Writes the ideal-part lines (IDEAL LEAD, LOGTAU, PE) of the data files of
n-heptane, n-octane and sulfur hexafluoride from their reference-point ideal
parts: an ideal-gas heat capacity c_p0/R, the ideal-gas state (T0, P0, h0, s0)
and the closed-form antiderivatives H(T) and S(T) of that heat capacity (not
definite integrals from T0), so that

  phi0 = ln(delta T/(delta0 T0)) + h0/(R_h T) - s0/R_h - 1 + H(T)/T - S(T)

with delta0 = vr P0 M/(R T0), R_h = R/M (h0, s0 per kg).

Heat capacities (T in K):
  heptane, octane: c_p0/R = 4 + C (D/T/sinh(D/T))^2 + E (F/T/cosh(F/T))^2
                            + G (J/T/sinh(J/T))^2
     (Jaeschke and Schley, as used by Span and Wagner, Int. J. Thermophys. 24
     (2003) 41-109), whose terms are, in tau = Tc/T,
       C ln sinh(b tau) = C ln(1 - e^(-2 b tau)) + C b tau - C ln 2
      -E ln cosh(b tau) = -E ln(1 - e^(-4 b tau)) + E ln(1 - e^(-2 b tau))
                          - E b tau + E ln 2          (b = D/Tc, F/Tc ...)
  sulfur hexafluoride: c_p0/R = c0 + sum v (u/T)^2 e^(u/T)/(e^(u/T) - 1)^2,
     whose terms are v ln(1 - e^(-u tau/Tc)).
Every form is ln delta + a1 + a2 tau + (c0 - 1) ln tau + Planck-Einstein
terms; a1 and a2 are fitted on two temperatures and the script checks the
form against the closed expression at other temperatures (and stops when
they differ by more than 1E-10).

Usage: make-refpoint-ideal.py heptane|octane|sf6
"""
import math
import sys

FLUIDS = {
    # Tc, vr (m^3/kg), M, R, T0, P0, h0 (kJ/kg), s0 (kJ/(kg K)), c0, kind, terms
    "heptane": dict(Tc=540.13, vr=1 / (2.315323 * 100.202), M=100.202, R=8.31451, T0=273.15, P0=101.325,
                    h0=-4372.69646518, s0=-3.55179166, c0=4.0, kind="alylee",
                    terms=[("sinh", 13.7266, 169.789), ("cosh", 30.4707, 836.195), ("sinh", 43.5561, 1760.46)]),
    "octane": dict(Tc=569.32, vr=0.004261275, M=114.231, R=8.31451, T0=273.15, P0=101.325,
                   h0=-4042.290524, s0=-3.431584, c0=4.0, kind="alylee",
                   terms=[("sinh", 15.6865, 158.922), ("cosh", 33.8029, 815.064), ("sinh", 48.1731, 1693.07)]),
    "sf6": dict(Tc=318.7232, vr=1 / 742.15, M=146.054, R=8.31451, T0=273.15, P0=101.325,
                h0=-37.09666672, s0=-0.19148923, c0=3.9837756784, kind="einstein",
                terms=[("e", 2.2181851, 1114.38), ("e", -10.9213373, 925.64), ("e", 3.31024979, 499.26),
                       ("e", 17.5189671, 884.9), ("e", 2.89035238, 1363.93)]),
}


def H_S(f, T):
    """The closed-form antiderivatives H(T) (K) and S(T) of c_p0/R."""
    if f["kind"] == "alylee":
        H, S = f["c0"] * T, f["c0"] * math.log(T)
        for kind, a, b in f["terms"]:
            x = b / T
            if kind == "sinh":
                H += a * b / math.tanh(x)
                S += a * (x / math.tanh(x) - math.log(math.sinh(x)))
            else:
                H -= a * b * math.tanh(x)
                S -= a * (x * math.tanh(x) - math.log(math.cosh(x)))
        return H, S
    H = f["c0"] * (T - f["T0"])
    S = f["c0"] * math.log(T / f["T0"])
    for _, v, u in f["terms"]:
        x = u / T
        H += v * u / math.expm1(x)
        S += v * (x * math.exp(x) / math.expm1(x) - math.log(math.expm1(x)))
    return H, S


def phi0_closed(f, tau, delta):
    T = f["Tc"] / tau
    Rh = f["R"] / f["M"]
    delta0 = f["vr"] * f["P0"] * f["M"] / (f["R"] * f["T0"])
    H, S = H_S(f, T)
    return (math.log(delta * T / (delta0 * f["T0"])) + f["h0"] / (Rh * T) - f["s0"] / Rh - 1 + H / T - S)


def pe_terms(f):
    """(a, b) of the Planck-Einstein terms a ln(1 - exp(-b tau))."""
    out = []
    for kind, a, b in f["terms"]:
        bb = b / f["Tc"]
        if kind == "sinh":
            out.append((a, 2 * bb))
        elif kind == "cosh":
            out.append((-a, 4 * bb))
            out.append((a, 2 * bb))
        else:
            out.append((a, bb))
    return out


def phi0_form(f, a1, a2, tau, delta):
    s = math.log(delta) + a1 + a2 * tau + (f["c0"] - 1) * math.log(tau)
    for a, b in pe_terms(f):
        s += a * math.log(-math.expm1(-b * tau))
    return s


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in FLUIDS:
        print(__doc__, file=sys.stderr)
        return 2
    f = FLUIDS[sys.argv[1]]
    t1, t2 = 0.8, 2.0
    r1 = phi0_closed(f, t1, 1.0) - phi0_form(f, 0, 0, t1, 1.0)
    r2 = phi0_closed(f, t2, 1.0) - phi0_form(f, 0, 0, t2, 1.0)
    a2 = (r2 - r1) / (t2 - t1)
    a1 = r1 - a2 * t1
    for tau in (0.5, 0.9, 1.0, 1.3, 2.5, 3.0):
        for delta in (1e-3, 1.0, 3.0):
            d = phi0_closed(f, tau, delta) - phi0_form(f, a1, a2, tau, delta)
            if abs(d) > 1e-10:
                print("form differs at tau %g delta %g by %g" % (tau, delta, d), file=sys.stderr)
                return 1
    print("IDEAL LEAD %r %r" % (a1, a2))
    print("IDEAL LOGTAU %r" % (f["c0"] - 1))
    for a, b in pe_terms(f):
        print("IDEAL PE %r %r" % (a, b))
    return 0


if __name__ == "__main__":
    sys.exit(main())
