// The variable table of a problem: creation of variables with their
// first-letter defaults, the name hash, lookup by name, the first-use lists
// and the check of a variable name. Every routine works on CurrentProblem.
#pragma once

#include <string>

#include "core/Records.h"

namespace kov {

// Appends a new variable Name to CurrentProblem; its number is the new
// VariableCount. ErrorCode 70 when the table is full (the count stays at
// MaxVariables).
void AddVariable(const std::string& name);

// Number of the variable Name in CurrentProblem, created when absent; 0 with
// ErrorCode set when it cannot be created. TextPos/EndPos locate the current
// statement in the equations text (for the letter-case rewrite).
int FindOrAddVariable(const std::string& name, int textPos, int endPos);
// The same for a name whose key (VariableKey of the name) is made already.
int FindOrAddVariable(const std::string& name, const std::string& key, int textPos, int endPos);

// Records the use of variable n in the equation being compiled: the first use
// appends it to UnknownList and DisplayList and stores Name's letter case.
void NoteVariableUse(int n, const std::string& name);

// Slot (1..NameHashSlots) of Key (an upper-case name) in the hash table of
// CurrentProblem: the slot holding that key, or the first empty slot where it
// would go. 0 only when the table holds no empty slot at all.
int VarHashSlot(const std::string& key);

// Number of the variable Name in CurrentProblem, 0 when absent. Inside a
// Module or Subprogram, a name equal to the unit's own name sets ErrorCode 253.
int FindVarIndex(const std::string& name);

// A name longer than a variable name may be: sets ErrorCode 18 with the
// name's first 30 characters as its parameter and returns true. Every place
// that meets a name too long says so through this one check, so the user
// reads the same message wherever the name stands.
bool RejectLongName(const std::string& name);

// Sets ErrorCode (16 illegal character, 18 too long, or the subscript
// parser's error) when Name is no valid variable name. An empty name passes.
void CheckVariableName(const std::string& name);

// Only while DetachedCompile is set: X[k] with a non-numeric subscript k
// becomes X[i] when no variable of the given name exists.
void NormaliseDetachedSubscript(std::string& name);

// A new array element takes the units of the first earlier element of its
// array and the links of the template element (base name + "[i]").
void CopyArrayElementInfo(const std::string& name);

// Upper case of a single-byte name (ASCII letters only), cut to 30 characters.
std::string VariableKey(const std::string& name);

// Makes sure the per-problem arrays the table writes are allocated (the
// problem allocator normally does this; records built by hand may not have).
void EnsureVariableArrays(TProblemRec* p);

// Variable n of problem p takes Name: its key follows and the name hash is
// rebuilt so that the variable is found under the new key only.
void RenameVariable(TProblemRec* p, int n, const std::string& name);

// Deletes the variables of problem p numbered above Count (those a detached
// compile created and nothing else refers to); their names are no longer
// found.
void DropVariablesAfter(TProblemRec* p, int count);

}  // namespace kov
