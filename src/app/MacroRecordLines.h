// The macro lines that menu commands and dialogs record while the macro
// window is open: each is the statement that repeats the command, written in
// the mixed case users read; the macro commands compare keywords in upper
// case, so every line here is read back by its command. Lines of the table,
// plot and analysis dialogs are built beside those dialogs' logic.
#pragma once

#include <cstdint>
#include <string>

namespace kov {

struct TUnitSystem;
struct TStopCriteria;

// Windows menu: "Show EquationWindow", "Show Solution", "Show Residuals",
// "Show Diagram", "Show Arrays", "Show IntegralTable", and for the tables
// with tabs "Show Parametric 'tab'" and "Show LookupTable 'tab'". Slot is
// the window's slot (TWindowSlot); "" for a window without a line.
std::string ShowWindowMacroLine(int slot, const std::string& tab = std::string());

// File menu: "Open name", "Merge name  /position", "SAVE name", "LoadLib name".
std::string OpenMacroLine(const std::string& file);
std::string MergeMacroLine(const std::string& file, int64_t cursorPosition);
std::string SaveMacroLine(const std::string& file);
std::string LoadLibMacroLine(const std::string& file);

// "UNITS " and the words of the system, each followed by a blank:
// SI "C"/"K", "kPa"/"bar"/"Pa"/"MPa", "MASS"/"MOLAR", "DEG"/"RAD", "J"/"KJ";
// English "F"/"R", "psia"/"atm", "MASS"/"MOLAR", "DEG"/"RAD".
std::string UnitsMacroLine(const TUnitSystem& u);

// "StopCrit  It=250  Time=3600  Res=1.000E-06  Var=1.000E-09": the two
// tolerances in exponent form, nine characters wide.
std::string StopCritMacroLine(const TStopCriteria& c);

// Tables > Open Lookup Table: "OpenLookup name".
std::string OpenLookupMacroLine(const std::string& file);

}  // namespace kov
