#!/usr/bin/python3
"""Reference values of R11 for the tests of the older real-fluid family.

Source: the ancillary equations of the R11 reference equation of state
(Jacobsen, Penoncello and Lemmon, Fluid Phase Equilibria 80 (1992) 45-56) as
published with CoolProp in /work/shared/data/fluids/R11.json (saturation
pressure "pS", saturated-liquid density "rhoL"; stated deviations from the
equation of state below 0.03 %). Prints T [F], Psat [psia] and the saturated-liquid
density [lbm/ft^3], which the end-to-end tests quote.
"""
import json
import math
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/fluids/R11.json"
data = json.load(open(path))
anc = data["ANCILLARIES"]
molar_mass = data["EOS"][0]["molar_mass"]  # kg/mol


def psat(T):
    a = anc["pS"]
    theta = 1 - T / a["T_r"]
    s = sum(n * theta ** t for n, t in zip(a["n"], a["t"]))
    return a["reducing_value"] * math.exp(a["T_r"] / T * s)


def rho_liquid(T):
    a = anc["rhoL"]
    theta = 1 - T / a["T_r"]
    s = sum(n * theta ** t for n, t in zip(a["n"], a["t"]))
    return a["reducing_value"] * (1 + s) * molar_mass  # kg/m^3


for TF in (-40, 0, 40, 74.87, 100, 150, 200, 250):
    TK = (TF + 459.67) / 1.8
    print("%8.2f F  Psat %.5f psia  rhoL %.4f lbm/ft3" % (
        TF, psat(TK) / 6894.757293168, rho_liquid(TK) / 16.01846337))
