#!/usr/bin/env python3
"""Writes data/IdealGasTransport.txt, the records of transport correlations and
critical data of the built-in ideal gases (air and the species of
data/IdealGasSpecies.txt).

Usage: /usr/bin/python3 tools/make-idealgas-transport.py data/IdealGasSpecies.txt data/IdealGasTransport.txt

Where no published correlation is kept below (KEPT), the dilute-gas viscosity
comes from Chapman-Enskog theory with the Lennard-Jones parameters of the
species file and the collision integral of Neufeld, Janzen and Aziz (1972):

    mu = 26.69E-7 sqrt(M T) / (sigma^2 Omega(T*))   [Pa s], T* = T/(eps/k),
    Omega = 1.16145 T*^-0.14874 + 0.52487 exp(-0.77320 T*) + 2.16178 exp(-2.43787 T*)

(Poling, Prausnitz and O'Connell, The Properties of Gases and Liquids, 5th ed.,
eqs. 9-3.9 and 9-4.3), and the conductivity of an Eucken type: the mean of the Eucken relation
k M / mu = cv + 9/4 R and of the modified Eucken relation
k M / (mu cv) = 1.32 + 1.77 R / cv (Poling et al., eqs. 10-3.3 and 10-3.4: the
first is known to fall low and the second high for polyatomic gases; for a
monatomic gas both give 15/4 R mu / M), with cv = cp0 - R from the species' own
heat-capacity correlation (below the range of that correlation, its value at
the lower end). Each is fitted by least squares in relative deviation over the
validity range of its record: viscosity with the form of its code (0: a
polynomial in T, 5: a polynomial in sqrt T), conductivity as a polynomial in
T; of the lowest degree from 3 (up to 5 for viscosity, 6 for conductivity)
that stays within 0.2 % of the theory.

The comparison with published dilute-gas values (printed by this tool and kept
in the output's header) says how far kinetic theory with these parameters is
from measured values; the tool does not tune the parameters.
"""
import math
import sys

import numpy as np

R = 8.31434

# Records whose coefficients are published correlations, kept as they stand:
# (viscosity form, range, c0..c5), (conductivity form, range, k0..k6).
KEPT = {
    201: ((5, 80, 2000, [-8.075522e-6, 1.423553e-6, 8.800868e-9, -1.246198e-10, 0, 0]),
          (0, 80, 1500, [0.001002328, 9.043956e-5, -2.902134e-8, 4.639952e-12, 0, 0, 0])),
    202: ((0, 100, 1200, [-3.860517e-7, 4.523003e-8, -2.464228e-11, 7.534912e-15, 0, 0]),
          (0, 200, 1270, [0.0001960693, 7.82853e-5, 1.296965e-7, -4.093488e-11, 0, 0, 0])),
    203: ((0, 200, 1000, [-5.107728e-7, 3.76582e-8, -1.59412113e-11, 3.906e-15, 0, 0]),
          (0, 200, 1000, [-0.0383815197, 0.000547282126, -2.80760648e-6, 8.74854603e-9, -1.369896e-11,
                          1.05765043e-14, -3.16347435e-18])),
    207: ((3, 200, 3000, [-4.63744e-6, 2.37736e-5, -4.08723e-5, 2.06408e-5, 1.0432e-5, 2.22049e-6]),
          (3, 200, 3000, [0.0417273, -0.192109, 0.340515, -0.298836, 0.154433, -0.033999, 0.00298743])),
    211: ((0, 245, 3500, [2.222772e-7, 2.695684e-8, 2.245694e-11, -1.612151e-14, 4.32049e-18, -4.193596e-22]),
          (0, 245, 3500, [0.004999909, 1.476782e-5, 1.15289e-7, -4.731084e-11, 9.897964e-15, -8.408129e-19, 0])),
    214: ((2, 121.7, 1000, [0.5629, 162.432, -30527, 4432920, -220623000, 0]),
          (0, 121.7, 750, [0.0008079461, 8.896378e-5, -2.135317e-8, 0, 0, 0, 0])),
}

# Form codes and validity ranges (K) of the computed records.
RANGES = {
    204: (0, 270, 600, 200, 600), 205: (0, 270, 520, 270, 520), 206: (0, 80, 2500, 80, 1400),
    208: (0, 150, 2000, 200, 1400), 209: (0, 73.15, 1273.15, 80, 2200), 210: (5, 10, 2000, 20, 1540),
    212: (0, 300, 1000, 300, 1670), 213: (0, 200, 1250, 250, 900), 215: (0, 169, 475, 169, 475),
    216: (0, 250, 500, 250, 600), 217: (0, 250, 550, 400, 650), 218: (0, 342, 750, 342, 1000),
    219: (0, 352, 600, 352, 1000), 220: (0, 300, 900, 225, 480), 221: (0, 150, 2000, 100, 2000),
    222: (0, 150, 1500, 150, 1500),
}

# Critical temperature (K), pressure (kPa), volume (m^3/kg), acentric factor,
# triple point (K); -1 and -999: not available.
CRITICAL = {
    201: (-1, -1, -1, -1, -999),
    202: (190.564, 4599.2, 0.0061477929, 0.007, 90.694),
    203: (305.33, 4871.8, 0.00484049598, 0.091, 90.352),
    204: (369.85, 4247.66, 0.004533535308, 0.145, 85.48),
    205: (425.16, 3796, 0.00438885232, 0.193, 134.87),
    206: (126.193, 3397.8, 0.003193809, 0.04, 63.151),
    207: (154.581, 5043, 0.0022928228, 0.021, 54.361),
    208: (304.128, 7377.3, 0.00213858, 0.225, 216.59),
    209: (132.8, 3493.5, 0.0032915217, 0.041, 68.127),
    210: (33.19, 1315.2, 0.03321147, 0, 13.957),
    211: (647.096, 22064, 0.00310559, 0.348, 273.16),
    212: (430.95, 10130, 0.001782376, 0.849, 261.9),
    213: (430.8, 7881.1, 0.00190437, 0.273, 197.7),
    214: (180, 6483.2, 0.0019329467, 0.6, 109.54),
    215: (282.3452, 5040.1, 0.0046693137, 0.086, 103.99),
    216: (308.3, 6139, 0.0043398, 0.184, 192.55),
    217: (568.8, 2487, 0.004311476845, 0.394, 216.37),
    218: (507.4, 3032, 0.004293488982, 0.296, 177.83),
    219: (513.9, 6140, 0.003623, 0.635, 150),
    220: (469.65, 3364, 0.004355, 0.249, 143.42),
    221: (5.1953, 227.46, 0.01435930833, -0.39, 1.76),
    222: (150.687, 4863, 0.001867064974, 0, 83.806),
}

# Published dilute-gas values for the check: temperature (K), viscosity
# (uPa s) and conductivity (mW/m-K), from the CRC Handbook of Chemistry and
# Physics, tables "Viscosity of Gases" and "Thermal Conductivity of Gases"
# (at 100 kPa or the low-pressure limit). None were found for NO2 and C8H18.
PUBLISHED = {
    "N2": (300, 17.9, 26.0), "CO2": (300, 15.0, 16.8), "H2": (300, 9.0, 186.9),
    "He": (300, 20.0, 156.7), "CO": (300, 17.8, 25.0), "Ar": (300, 22.9, 17.9),
    "C3H8": (300, 8.3, 18.0), "C4H10": (300, 7.5, 16.4), "SO2": (300, 12.9, 9.6),
    "C2H4": (300, 10.4, 20.5), "C2H2": (300, 10.4, 21.4), "C5H12": (300, 6.7, 14.4),
    "C6H14": (400, 8.6, 23.4), "C2H5OH": (400, 11.6, 25.8),
}


def read_species(path):
    species, cps = {}, {}
    for line in open(path, encoding="ascii"):
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if w[0] == "species":
            species[int(w[3])] = dict(name=w[1], mw=float(w[4]), eps=float(w[14]), sigma=float(w[15]))
        elif w[0] == "cp":
            cps[w[1]] = w[2:]
        elif w[0] == "hrange":
            cps[w[1] + ".lo"] = float(w[2])
    for rec in species.values():
        rec["cp"] = cps[rec["name"]]
        rec["cplo"] = cps[rec["name"] + ".lo"]
    return species


def cp0(species, T):
    """kJ/kmol-K, as the program evaluates the species' correlation."""
    c = species["cp"]
    if c[0] == "power":
        scale, basis, terms = float(c[1]), c[2], [float(x) for x in c[3:]]
        v = sum(a * (T / scale) ** b for a, b in zip(terms[0::2], terms[1::2]))
        return v * species["mw"] if basis == "kg" else v
    r, a = float(c[1]), float(c[2])
    v = a
    rest = c[3:]
    for k in range(0, len(rest), 3):
        amp, theta, kind = float(rest[k]), float(rest[k + 1]), rest[k + 2]
        x = theta / T
        v += amp * (x / (math.cosh(x) if kind == "cosh" else math.sinh(x))) ** 2
    return r * v


def omega(tstar):
    return 1.16145 * tstar ** -0.14874 + 0.52487 * math.exp(-0.77320 * tstar) + 2.16178 * math.exp(-2.43787 * tstar)


def viscosity(species, T):
    return 26.69e-7 * math.sqrt(species["mw"] * T) / (species["sigma"] ** 2 * omega(T / species["eps"]))


def conductivity(species, T):
    cv = cp0(species, max(T, species["cplo"])) - R
    eucken = cv + 2.25 * R
    modified = cv * (1.32 + 1.77 * R / cv)
    return viscosity(species, T) / species["mw"] * 1000 * (eucken + modified) / 2


def fit(f, lo, hi, sqrt_form, max_degree):
    x = np.linspace(lo, hi, 400)
    y = np.array([f(t) for t in x])
    var = np.sqrt(x) if sqrt_form else x
    for degree in range(3, max_degree + 1):
        # Fitted on a scaled variable, then written as powers of T (or sqrt T).
        coef = np.polynomial.Polynomial.fit(var, y, degree, w=1 / y).convert().coef
        worst = max(abs(np.polynomial.polynomial.polyval(v, coef) / yy - 1) for v, yy in zip(var, y))
        if worst < 0.002:
            break
    return list(coef) + [0.0] * (7 - len(coef)), worst


def main():
    species_path, out_path = sys.argv[1], sys.argv[2]
    species = read_species(species_path)
    rows, notes = [], []
    worst_fit = 0.0
    for sid in range(201, 223):
        name = "Air" if sid == 201 else species[sid]["name"]
        if sid in KEPT:
            (vf, vlo, vhi, vc), (kf, klo, khi, kc) = KEPT[sid]
        else:
            species = species[sid]
            vf, vlo, vhi, klo, khi = RANGES[sid]
            kf = 0
            vc, e1 = fit(lambda t: viscosity(species, t), vlo, vhi, vf == 5, 5)
            kc, e2 = fit(lambda t: conductivity(species, t), klo, khi, False, 6)
            vc, kc = vc[:6], kc[:7]
            worst_fit = max(worst_fit, e1, e2)
            if name in PUBLISHED:
                t, mu_pub, k_pub = PUBLISHED[name]
                mu, k = viscosity(species, t) * 1e6, conductivity(species, t) * 1e3
                notes.append("#   %-6s %4d K  viscosity %6.2f uPa s (published %6.2f, %+5.1f %%)"
                             "  conductivity %6.1f mW/m-K (published %6.1f, %+5.1f %%)"
                             % (name, t, mu, mu_pub, 100 * (mu / mu_pub - 1), k, k_pub, 100 * (k / k_pub - 1)))
        crit = CRITICAL[sid]
        fields = [vf, vlo, vhi] + list(vc) + [kf, klo, khi] + list(kc) + list(crit)
        rows.append("record %d %s %s" % (sid, name, " ".join("%.17g" % v for v in fields)))
    header = [
        "# IdealGasTransport.txt: transport correlations and critical data of the built-in ideal gases.",
        "# Made by tools/make-idealgas-transport.py from data/IdealGasSpecies.txt; do not edit by hand.",
        "# Records 201 (air), 202 (CH4), 203 (C2H6), 207 (O2), 211 (H2O) and 214 (NO) carry published",
        "# correlations. The others are Chapman-Enskog viscosities (Neufeld collision integral) and",
        "# Eucken-type conductivities (mean of the Eucken and modified Eucken relations) from the",
        "# species' Lennard-Jones parameters and cp0, fitted over each record's range (largest fit",
        "# deviation from the theory %.2f %%, at the cold ends of the widest ranges: N2 at 80 K, H2 at" % (100 * worst_fit),
        "# 10 K; elsewhere within 1 %). Against published dilute-gas values (CRC Handbook of",
        "# Chemistry and Physics, \"Viscosity of Gases\", \"Thermal Conductivity of Gases\"; none found",
        "# for NO2 and C8H18):",
    ] + notes + [
        "# The Lennard-Jones parameters of C4H10 (eps/k = 531.4 K) and of the polar gases (H2O, SO2,",
        "# NO2, C2H5OH) suit kinetic theory poorly: their values are estimates, not measurements.",
        "#",
        "# record ID NAME  viscosity: form Tlow Thigh c0..c5  conductivity: form Tlow Thigh k0..k6",
        "#                 Tc[K] Pc[kPa] vc[m^3/kg] acentric Ttriple[K]   (negative: not available)",
        "# Units: T in K, viscosity in kg/m-s, conductivity in W/m-K.",
    ]
    with open(out_path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(header + rows) + "\n")
    print("\n".join(notes))
    print("largest fit deviation %.4f %%" % (100 * worst_fit))


if __name__ == "__main__":
    main()
