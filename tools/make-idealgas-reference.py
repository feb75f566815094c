#!/usr/bin/env python3
"""Writes tests/properties/data/idealgas_nasa7.txt: reference values of the
ideal-gas heat capacity, enthalpy and standard entropy of the built-in ideal
gases from the seven-coefficient NASA polynomials, for the tests of the
ideal-gas substances.

Usage: /usr/bin/python3 tools/make-idealgas-reference.py NASA_GAS_YAML OUTPUT

Source: B.J. McBride, S. Gordon and M.A. Reno, "Coefficients for Calculating
Thermodynamic and Transport Properties of Individual Species", NASA TM-4513
(1993), as distributed in nasa_gas.yaml with Cantera 2.6.0. Air is the mixture
0.7812 N2, 0.2096 O2, 0.0092 Ar (mole fractions) of the air model of Lemmon et
al. (2000), without the entropy of mixing.

Each row: NAME T[K] cp[kJ/kmol-K] h[kJ/kmol, including the enthalpy of
formation] s0[kJ/kmol-K at 100 kPa]. The temperatures cover each species'
correlation range of data/IdealGasSpecies.txt (air: 200 to 3000 K).
"""
import sys

import yaml

R = 8.314462618  # kJ/kmol-K, as in the NASA polynomials' use

SPECIES = {  # program name: (NASA name, lowest T, highest T)
    "CH4": ("CH4", 250, 3500), "C2H6": ("C2H6", 250, 1500), "C3H8": ("C3H8", 250, 1500),
    "C4H10": ("C4H10,n-butane", 250, 1500), "CO": ("CO", 250, 3500), "CO2": ("CO2", 250, 3500),
    "H2": ("H2", 250, 3500), "H2O": ("H2O", 250, 3500), "N2": ("N2", 250, 3500),
    "NO2": ("NO2", 250, 3500), "O2": ("O2", 250, 3500), "SO2": ("SO2", 250, 1500),
    "NO": ("NO", 250, 3500), "C2H4": ("C2H4", 270, 2000), "C2H2": ("C2H2,acetylene", 200, 750),
    "C8H18": ("C8H18,n-octane", 200, 1000), "C2H5OH": ("C2H5OH", 270, 1000),
    "C5H12": ("C5H12,n-pentane", 200, 1500), "He": ("He", 200, 6000), "Ar": ("Ar", 200, 1500),
}
AIR = [("N2", 0.7812), ("O2", 0.2096), ("Ar", 0.0092)]


def props(thermo, T):
    ranges = [float(t) for t in thermo["temperature-ranges"]]
    sets = [[float(a) for a in c] for c in thermo["data"]]
    a = sets[0] if len(sets) == 1 or T < ranges[1] else sets[1]
    cp = R * (a[0] + a[1] * T + a[2] * T**2 + a[3] * T**3 + a[4] * T**4)
    h = R * T * (a[0] + a[1] * T / 2 + a[2] * T**2 / 3 + a[3] * T**3 / 4 + a[4] * T**4 / 5 + a[5] / T)
    import math
    s = R * (a[0] * math.log(T) + a[1] * T + a[2] * T**2 / 2 + a[3] * T**3 / 3 + a[4] * T**4 / 4 + a[6])
    return cp, h, s


def grid(lo, hi):
    ts = [298.15]
    step = 50 if hi <= 1500 else 100
    t = lo
    while t <= hi + 1e-9:
        ts.append(float(t))
        t += step
    return sorted(set(ts))


def main():
    data = yaml.load(open(sys.argv[1], encoding="utf-8"), Loader=yaml.BaseLoader)
    by_name = {s["name"]: s["thermo"] for s in data["species"]}
    rows = []
    for name, (nasa, lo, hi) in SPECIES.items():
        for T in grid(lo, hi):
            rows.append("%-7s %8.2f %.10g %.10g %.10g" % ((name, T) + props(by_name[nasa], T)))
    for T in grid(200, 3000):
        cp = h = s = 0.0
        for n, x in AIR:
            c, hh, ss = props(by_name[n], T)
            cp, h, s = cp + x * c, h + x * hh, s + x * ss
        rows.append("%-7s %8.2f %.10g %.10g %.10g" % ("Air", T, cp, h, s))
    header = __doc__.strip().splitlines()
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as f:
        f.write("".join("# " + line + "\n" for line in header))
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
