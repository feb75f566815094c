#!/usr/bin/env python3
"""Writes the help page of the solid and liquid property tables shipped in
the user library (data/USERLIB/SOLID-LIQUID_PROPS/SOLID-LIQUID_PROPS.htm)
from the same sources as the tables (tools/userlib-tables/*.csv): each
material with its properties, its temperature range and the handbook its
values come from.
    make-solid-liquid-help.py SOURCE_FOLDER OUTPUT_FILE NAME...
"""
import html
import sys


def read_table(path):
    source, rows = "", []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("# "):
                source = line[2:]
            elif line.strip():
                rows.append([c.strip() for c in line.split(",")])
    return source, rows[0], rows[1:]


def main():
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    folder, target, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    out = ["<html><head><title>Solid and liquid properties</title></head><body>",
           "<h1>Solid and liquid properties</h1>",
           "<p>Each material is a lookup table (a &quot;.lkt&quot; file of this folder) with "
           "one column per property over temperature. The Function Information dialog lists the "
           "materials that have the chosen property and pastes a call such as "
           "<code>k=k_('Aluminum', Temperature)</code>. The functions <code>k_</code>, <code>c_</code> "
           "and <code>rho_</code> of SOLID-LIQUID_PROPS.LIB, which the program loads at its start with "
           "the user library, interpolate in the material's table: the temperature is given, and the "
           "property returned, in the unit system in use. Tables &gt; Open Lookup Table opens any "
           "table.</p>",
           "<h2>Properties</h2><ul>",
           "<li><b>k</b>: thermal conductivity [W/m-K]</li>",
           "<li><b>c</b>: specific heat [kJ/kg-K]</li>",
           "<li><b>rho</b>: density [kg/m^3]</li></ul>",
           "<h2>Substances</h2><table border=\"1\" cellpadding=\"3\">",
           "<tr><th>Material</th><th>Columns</th><th>Temperatures</th><th>Source</th></tr>"]
    for name in names:
        source, head, rows = read_table(f"{folder}/{name}.csv")
        span = f"{rows[0][0]} to {rows[-1][0]} K" if head[0].startswith("T ") else f"{len(rows)} materials"
        out.append("<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>" % (
            html.escape(name.replace("_", " ")), html.escape(", ".join(head)), html.escape(span),
            html.escape(source.removeprefix("Source: "))))
    out.append("</table></body></html>")
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
