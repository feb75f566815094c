#!/usr/bin/env python3
"""Writes data/JANAF.DLP, the thermochemical data file of the JANAF procedure,
from the seven-coefficient NASA polynomials of a Cantera-style YAML file.

Usage: tools/make-janaf-dlp.py NASA_GAS_YAML OUTPUT

Layout (little-endian): a text header naming the source, then one 149-byte
record per species, then an int32 trailer with the byte offset of the first
record.  Record: name (length byte + 20 characters, upper case), Tmin and Tmax
(doubles, K), seven coefficients for T >= 1000 K, seven for T < 1000 K.
"""
import struct
import sys

import yaml

# The common combustion and flue-gas species.  Names are the file's names;
# a species with one temperature range gets the same set twice.
SPECIES = """CO2 H2O N2 O2 CO H2 OH H O N NO NO2 N2O CH4 C2H4 C2H6 C3H8 CH3OH C2H5OH
C4H10,n-butane C7H16,n-heptane C8H18,n-octane Ar He Ne SO2 SO3 H2S NH3 HCN
HO2 H2O2 O3 HCO CH3 CH C C2 CL2 HCL F2 HF NH NH2 CN COS""".split()

HEADER = (
    "JANAF.DLP: seven-coefficient NASA polynomials, R = 8.314 J/mol-K.\r\n"
    "Source: B.J. McBride, S. Gordon and M.A. Reno, \"Coefficients for Calculating\r\n"
    "Thermodynamic and Transport Properties of Individual Species\", NASA Report\r\n"
    "TM-4513, October 1993 (https://ntrs.nasa.gov/citations/19940013151), as\r\n"
    "distributed in nasa_gas.yaml with Cantera 2.6.0 (BSD licence).\r\n"
    "Records: name[21] Tmin Tmax a1..a7 (T >= 1000 K) a1..a7 (T < 1000 K).\r\n\x1a"
)


def main():
    src, out = sys.argv[1], sys.argv[2]
    # The base loader keeps every scalar a string: "NO" must stay a name.
    data = yaml.load(open(src, encoding="utf-8"), Loader=yaml.BaseLoader)
    by_name = {s["name"]: s for s in data["species"]}
    body = bytearray(HEADER.encode("ascii"))
    offset = len(body)
    for name in SPECIES:
        thermo = by_name[name]["thermo"]
        assert thermo["model"] == "NASA7", name
        ranges = [float(t) for t in thermo["temperature-ranges"]]
        sets = [[float(a) for a in c] for c in thermo["data"]]
        if len(ranges) == 2:
            low = high = sets[0]
        else:
            assert len(ranges) == 3 and ranges[1] == 1000.0, name
            low, high = sets
        assert len(low) == 7 and len(high) == 7, name
        upper = name.upper().encode("ascii")
        assert len(upper) <= 20, name
        record = bytes([len(upper)]) + upper.ljust(20, b"\0")
        record += struct.pack("<2d", ranges[0], ranges[-1])
        record += struct.pack("<7d", *high) + struct.pack("<7d", *low)
        assert len(record) == 149
        body += record
    body += struct.pack("<i", offset)
    with open(out, "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
