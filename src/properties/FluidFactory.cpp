#include "properties/FluidFactory.h"

#include <array>
#include <new>

#include "core/FluidTable.h"
#include "core/Records.h"
#include "core/RunState.h"
#include "core/TextUtil.h"
#include "properties/Fluid.h"
#include "core/StateRegistry.h"

namespace kov {

namespace {

// Fluid numbers from 80 on (and user fluids) carry no help topic in the object.
constexpr int32_t FirstFluidWithoutHelp = 80;

std::array<TFluidConstructor, BuiltinFluidCount + 1> BuiltinConstructors = {};
std::array<TFluidConstructor, 3> UserConstructors = {};  // by kind 1 and 2
// What the start-up registered is what a reset restores (tests replace a
// type's constructor).
TStateRegistration fluidTypesEntry{
    StateHookSet("FluidTypes", "properties/FluidFactory.h", slProperties, 1, BuiltinConstructors, UserConstructors)};

std::string UpperTrimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  std::string u = s.substr(b, e - b);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

}  // namespace

void RegisterFluidType(int32_t FluidIndex, TFluidConstructor Constructor) {
  if (FluidIndex >= 0 && FluidIndex <= BuiltinFluidCount) BuiltinConstructors[FluidIndex] = Constructor;
}

TFluidConstructor RegisteredFluidType(int32_t FluidIndex) {
  return FluidIndex >= 0 && FluidIndex <= BuiltinFluidCount ? BuiltinConstructors[FluidIndex] : nullptr;
}

void RegisterUserFluidType(int32_t Kind, TFluidConstructor Constructor) {
  if (Kind < 0) Kind = -Kind;
  if (Kind >= 1 && Kind <= 2) UserConstructors[Kind] = Constructor;
}

TOwned<TFluid> CreateFluidObject(int32_t FluidIndex) {
  TOwned<TFluid> Obj(nullptr, &DestroyOwned<TFluid>);
  TFluidRec* entry = FluidEntry(FluidIndex);
  if (!entry) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyAllocation;
    return Obj;
  }
  TFluidConstructor make = nullptr;
  if (FluidIndex <= BuiltinFluidCount) {
    make = BuiltinConstructors[FluidIndex];
  } else {
    const int32_t kind = entry->Kind < 0 ? -entry->Kind : entry->Kind;
    make = UserConstructors[kind == FluidKindRealFluid ? 2 : 1];
  }
  try {
    Obj = AdoptOwned(make ? make(FluidIndex) : nullptr);
    if (!Obj) Obj = MakeOwned<TFluid>();
  } catch (const std::bad_alloc&) {
    Obj = nullptr;
    Run.ErrorCode = msgOutOfMemory;
    return Obj;
  }
  Obj->FluidIndex = FluidIndex;
  Obj->HelpContext = FluidIndex < FirstFluidWithoutHelp ? entry->HelpContext : 0;
  Obj->NextFluid = nullptr;
  entry->Allocated = 1;
  return Obj;
}

void FluidFromValue(int32_t StringIndex, TEquationRec* Equation, TFluid*& Obj) {
  const std::string text = UpperTrimmed(GetStringConstant(StringIndex));
  const int32_t index = FindFluidIndex(text, false);
  if (index < 1) {
    SetMessageParam(1, text);
    Run.ErrorCode = msgUnknownSubstance;
    Run.PendingHelpContext = 360;
    return;
  }
  // Find the link that points at Obj before making anything.
  TOwningLink<TFluid>* link = Equation ? &Equation->More().FluidObjects : nullptr;
  while (link && *link && *link != Obj) link = &(*link)->NextFluid;
  if (!link || !*link || !Obj) {
    Run.ErrorCode = msgPropertyAllocation;
    return;
  }
  TOwned<TFluid> fresh = CreateFluidObject(index);
  if (!fresh) {
    if (Run.ErrorCode <= 0) Run.ErrorCode = msgPropertyAllocation;
    return;
  }
  fresh->FluidNameRef = StringIndex;
  fresh->ArgCount = Obj->ArgCount;
  for (int k = 1; k <= 3; ++k) fresh->ArgKind[k] = Obj->ArgKind[k];
  fresh->Opcode = Obj->Opcode;
  fresh->ProbeOnly = Obj->ProbeOnly;
  fresh->NextFluid = Obj->NextFluid.Take();
  fresh->FluidIndex = index;
  Obj = fresh.get();
  *link = std::move(fresh);  // the replaced object goes
}

}  // namespace kov
