#!/usr/bin/python3
"""Writes tests/e2e/data/steam_iapws95_reference.txt: single-phase states of
water on a grid of temperatures and pressures, evaluated with the IAPWS-95
formulation of the Debian package python3-iapws (iapws.IAPWS95, J. J.
Romero's implementation of Wagner and Pruss, J. Phys. Chem. Ref. Data 31
(2002) 387), independent of this program.

Columns: T [K], P [kPa], v [m^3/kg], h [kJ/kg], u [kJ/kg], s [kJ/(kg K)],
cp [kJ/(kg K)], cv [kJ/(kg K)], w [m/s], phase letter (L liquid, V vapour,
S supercritical). States within 2 % of the saturation pressure are left out
(the program takes saturation from its ancillary equations there).

Usage: /usr/bin/python3 tools/make-water-reference.py > tests/e2e/data/steam_iapws95_reference.txt
"""
import math
import sys

from iapws import IAPWS95

TEMPERATURES = [280, 300, 350, 400, 450, 500, 550, 600, 640, 647.5, 650, 700, 800, 1000, 1273.15]
PRESSURES = [1, 10, 101.325, 1000, 5000, 15000, 22064, 25000, 50000, 100000]


def psat(T):
    if T >= 647.096:
        return None
    return IAPWS95(T=T, x=0).P * 1000


def main():
    print(__doc__.strip().replace("\n", "\n# ").join(["# ", ""]))
    print("# T P v h u s cp cv w phase")
    for T in TEMPERATURES:
        ps = psat(T)
        for P in PRESSURES:
            if ps is not None and abs(P - ps) / ps < 0.02:
                continue
            st = IAPWS95(T=T, P=P / 1000.0)
            if st.status != 1:
                continue
            if ps is None:
                phase = "S" if P >= 22064 else "V"
            else:
                phase = "L" if P > ps else "V"
            print("%.10g %.10g %.12g %.12g %.12g %.12g %.10g %.10g %.10g %s" %
                  (T, P, st.v, st.h, st.u, st.s, st.cp, st.cv, st.w, phase))
    return 0


if __name__ == "__main__":
    sys.exit(main())
