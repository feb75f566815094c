// How the internal names of a Module's variables are shown to the user.
//
// A Module called inline gets a copy of each of its variables in the calling
// problem for every call, stored as "@" + Module number + "\" + call number +
// "." + the variable's name. The user sees the Module's name with the call
// number and the variable: "PUMP\2: T" is variable T of the second call of
// Module PUMP. Every window, message and batch output shows that one form.
#pragma once

#include <string>

namespace kov {

// The display form of Name: an internal Module-copy name becomes
// Module name + "\" + call number + ": " + variable name (not cut, so
// that long names stay distinct); any other name is returned unchanged. A Module number that
// names no problem keeps its digits.
std::string ModuleVarDisplayName(const std::string& name);

// The name a message gives variable Name, with After (a value, "=3")
// written right after the variable: a Module's copy as
// "b=3 in module PUMP"; any other name as Name + After. A message speaks of
// the Module's variable as the user wrote it, not of the window's
// per-call form.
std::string VariableMessageName(const std::string& name, const std::string& after = std::string());

// The internal name of the copy of Module variable VarName for call CallNumber
// of Module ModuleNumber (not cut).
// The name of the Module variable that Part names in the copy of a call
// (Part as the copy's name, CopyNameLength long, holds it): whole, though
// the copy's name cut it to 30 characters.
std::string WholeModuleVarName(int moduleIndex, const std::string& part, size_t copyNameLength);
std::string ModuleCopyName(int moduleNumber, int callNumber, const std::string& varName);
// The Module variable's name in the name of a call's copy ("b" of
// "@1\2.b"); any other name as it is.
std::string ModuleVariableOfCopy(const std::string& name);

// The display form of variable VarName of a Subprogram (or of a Module solved
// as a Subprogram) named ProblemName: "NAME: VARNAME".
std::string SubprogramVarDisplayName(const std::string& problemName, const std::string& varName);

}  // namespace kov
