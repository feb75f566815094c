#include "app/MacroRecordLines.h"

#include <cstdio>

#include "core/Messages.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WindowTable.h"

namespace kov {

std::string ShowWindowMacroLine(int slot, const std::string& tab) {
  switch (slot) {
    case wsEquations: return "Show EquationWindow";
    case wsSolution: return "Show Solution";
    case wsResiduals: return "Show Residuals";
    case wsDiagram: return "Show Diagram";
    case wsParametricTable: return "Show Parametric '" + tab + "'";
    case wsLookupTable: return "Show LookupTable '" + tab + "'";
    case wsArrays: return "Show Arrays";
    case wsIntegralTable: return "Show IntegralTable";
    default: return std::string();
  }
}

namespace {

// A file name as one word of a recorded line: quoted when it holds a
// character that ends a word or a statement when the line is played (a
// blank, ":", ";", "=" or the list separator), so that the command reads
// back the whole name and not the file its first part names.
std::string FileWord(const std::string& fileName) {
  // A macro line is the program's text: the name as the macro reads it.
  const std::string file = FileNameText(fileName);
  if (file.find('\'') != std::string::npos) return file;
  for (char c : file)
    if (c == ' ' || c == '\t' || c == ':' || c == ';' || c == '=' || c == Settings.ListSeparator)
      return "'" + file + "'";
  return file;
}

}  // namespace

std::string OpenMacroLine(const std::string& file) { return MessageText(502) + FileWord(file); }

std::string MergeMacroLine(const std::string& file, int64_t cursorPosition) {
  return MessageText(503) + FileWord(file) + "  /" + std::to_string(cursorPosition);
}

std::string SaveMacroLine(const std::string& file) { return "SAVE " + FileWord(file); }
std::string LoadLibMacroLine(const std::string& file) { return "LoadLib " + FileWord(file); }

std::string UnitsMacroLine(const TUnitSystem& u) {
  std::string line = "UNITS ";
  auto word = [&line](const char* w) { line += std::string(w) + " "; };
  if (u.System == 0) {
    word(u.TempScale == 0 ? "C" : "K");
    static const char* const pressure[] = {"kPa", "bar", "Pa", "MPa"};
    word(pressure[u.PressureUnit < 4 ? u.PressureUnit : 0]);
  } else {
    word(u.TempScale == 0 ? "F" : "R");
    word(u.PressureUnit == 1 ? "atm" : "psia");
  }
  word(u.Basis == 0 ? "MASS" : "MOLAR");
  word(u.AngleUnit == 0 ? "DEG" : "RAD");
  if (u.System == 0) word(u.EnergyUnit == 0 ? "J" : "KJ");
  return line;
}

std::string StopCritMacroLine(const TStopCriteria& c) {
  auto exponent = [](Extended x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%9.3E", static_cast<double>(x));
    return std::string(buf);
  };
  return "StopCrit  It=" + std::to_string(c.MaxIterations) + "  Time=" + std::to_string(c.TimeLimit) +
         "  Res=" + exponent(c.ResidualTolerance) + "  Var=" + exponent(c.ChangeTolerance);
}

std::string OpenLookupMacroLine(const std::string& file) { return "OpenLookup " + FileWord(file); }

}  // namespace kov
