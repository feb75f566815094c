#!/usr/bin/python3
"""Writes tests/e2e/data/psychrometrics_reference.txt: moist-air states worked
out with the standard psychrometric relations, independently of the program.

Source of the relations: ASHRAE Handbook - Fundamentals (2017), chapter 1
"Psychrometrics", for an ideal mixture of dry air and water vapour without
the enhancement factor:
  humidity ratio   W  = 0.62198 pv / (P - pv)
  enthalpy         h  = 1.006 t + W (2501 + 1.86 t)            kJ/kg dry air
  specific volume  v  = 0.287042 (t + 273.15) (1 + 1.607858 W) / P   m^3/kg dry air
  dew point        the temperature whose saturation pressure is pv
  wet bulb t*      W  = ((2501 - 2.326 t*) Ws* - 1.006 (t - t*)) / (2501 + 1.86 t - 4.186 t*)
  temperature      t  = (h - 2501 W) / (1.006 + 1.86 W)
(t in C, P and pv in kPa, Ws* the saturation humidity ratio at t*). The
saturation pressure over liquid water is the IAPWS-95 formulation (package
`iapws`, Wagner and Pruss); only states whose wet bulb and dew point lie
above 0 C are listed, so the ice line is not needed.

Run with /usr/bin/python3 (Debian's python3-iapws):
    /usr/bin/python3 tools/make-psychro-reference.py > tests/e2e/data/psychrometrics_reference.txt
"""
import sys

from iapws import IAPWS95
from scipy.optimize import brentq

RATIO = 0.62198


def psat(t_c):
    """Saturation pressure over liquid water, kPa (IAPWS-95)."""
    return IAPWS95(T=t_c + 273.15, x=0).P * 1000.0


def humrat(pv, p):
    return RATIO * pv / (p - pv)


def enthalpy(t, w):
    return 1.006 * t + w * (2501.0 + 1.86 * t)


def volume(t, w, p):
    return 0.287042 * (t + 273.15) * (1.0 + 1.607858 * w) / p


def dew_point(pv):
    return brentq(lambda td: psat(td) - pv, 0.02, 99.0, xtol=1e-10)


def humrat_from_wet_bulb(t, tw, p):
    ws = humrat(psat(tw), p)
    return ((2501.0 - 2.326 * tw) * ws - 1.006 * (t - tw)) / (2501.0 + 1.86 * t - 4.186 * tw)


def wet_bulb(t, w, p):
    return brentq(lambda tw: humrat_from_wet_bulb(t, tw, p) - w, 0.02, t, xtol=1e-10)


def main():
    out = sys.stdout
    out.write("# Moist-air states by the standard psychrometric relations (ASHRAE Handbook -\n")
    out.write("# Fundamentals 2017, ch. 1; ideal mixture, no enhancement factor, W = 0.62198 pv/(P - pv),\n")
    out.write("# saturation pressure IAPWS-95). Made by tools/make-psychro-reference.py.\n")
    out.write("# T_C P_kPa R W h_kJkg v_m3kg DewPoint_C WetBulb_C\n")
    for p in (101.325, 84.0):
        for t in (10.0, 20.0, 25.0, 30.0, 40.0, 50.0):
            for r in (0.2, 0.5, 0.8, 1.0):
                pv = r * psat(t)
                w = humrat(pv, p)
                if pv <= psat(0.5) or humrat_from_wet_bulb(t, 0.5, p) >= w:
                    continue  # dew point or wet bulb below 0.5 C
                tdp = dew_point(pv) if r < 1 else t
                twb = wet_bulb(t, w, p) if r < 1 else t
                out.write("%g %g %g %.8g %.8g %.8g %.6f %.6f\n" %
                          (t, p, r, w, enthalpy(t, w), volume(t, w, p), tdp, twb))


if __name__ == "__main__":
    main()
