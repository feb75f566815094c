// The fluid factory: turns a fluid number of FluidTable into the substance
// object that serves it, and swaps a call's object when its substance is
// named at run time by a string value.
//
// The substance types register their constructors here (one per built-in
// fluid number, one per kind of user property file); a fluid number without a
// registered type is served by the base TFluid, whose slots report that the
// data are not available.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/FluidTable.h"
#include "core/Globals.h"
#include "core/Ownership.h"

namespace kov {

class TFluid;
struct TEquationRec;
struct TMHCoefficients;
struct TIdealGasCoeffRec;

// Builds a new object of the type that serves a fluid number (the number is
// passed for types that serve several numbers or user files).
using TFluidConstructor = std::unique_ptr<TFluid> (*)(int32_t FluidIndex);

// The constructor of built-in fluid number 1..96 (nullptr: base TFluid).
void RegisterFluidType(int32_t FluidIndex, TFluidConstructor Constructor);
// The constructor registered for a built-in fluid number (nullptr: none).
TFluidConstructor RegisteredFluidType(int32_t FluidIndex);
// The constructor of user fluids of a kind (1 ideal-gas file, 2 real-fluid
// file; nullptr: base TFluid).
void RegisterUserFluidType(int32_t Kind, TFluidConstructor Constructor);

// Makes the object that serves entry FluidIndex (0..FluidCount) and marks the
// entry allocated: FluidIndex set, HelpContext the entry's topic for numbers
// below 80 (0 from 80 on and for user fluids), NextFluid nil; the caller fills
// Opcode, FluidNameRef and the arguments. A negative ErrorCode left by a
// constructor is a warning. A number outside the table gives error 353 and
// an empty pointer.
TOwned<TFluid> CreateFluidObject(int32_t FluidIndex);

// The substance of a call named at run time: looks up the text of string
// constant StringIndex (blanks around it ignored, any case) among entries
// 1..FluidCount. Found: a new object of that substance takes over Obj's code
// word, argument count and kinds, probe flag and chain link, records the
// string index and fluid number, takes Obj's place in Equation's chain of
// substance objects, Obj is destroyed and Obj := the new object. Unknown name:
// error 29 (%%1 the upper-case name, help 360), Obj unchanged. Obj missing
// from the chain: error 353, nothing replaced.
void FluidFromValue(int32_t StringIndex, TEquationRec* Equation, TFluid*& Obj);

// (The coefficient records MHFluidCoeffs and IdealGasCoeffs and the
// RefrigerantSelection state are kept with the fluid tables in Program
// (core/ProgramState.h); core/FluidTable.cpp resets them.)

}  // namespace kov
