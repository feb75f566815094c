// Property functions in the evaluator: hand-built property calls (code words
// and substance objects as the compiler leaves them) on a test substance with
// closed-form properties, checked against hand calculations in the user's
// units; the base substance object; the fluid factory; the compiler's probe.
#include <cmath>
#include <string>
#include <vector>

#include "TestSubstance.h"
#include "core/ProgramState.h"
#include "core/PropertyUnits.h"
#include "core/FluidTable.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "compiler/EquationRecords.h"
#include "core/WorkspaceState.h"
#include "properties/FluidFactory.h"
#include "properties/Fluid.h"
#include "solver/PropDispatch.h"
#include "solver/SolveState.h"
#include "test_solver_fixture.h"

namespace kovtest {
namespace {

constexpr int AirIndex = 1;  // the test substance stands in for "Air"

class PropDispatchTest : public SolverFixture {
 protected:
  void SetUp() override {
    SolverFixture::SetUp();
    savedUnits_ = kov::Settings.UnitSystem;
    SetUnits(0, 1, 0, 1);  // SI, K, kPa, kJ
    kov::Settings.UnitSystem.Basis = 0;
    kov::BuildFluidTables();
    kov::RegisterFluidType(AirIndex, &MakeTestIdealGas);
    kov::InstallPropertyDispatch();
    kov::Settings.PropertyUnitConversion = 1;
    air_ = kov::Workspace.StringConstants.Add("Air");
  }
  void TearDown() override {
    kov::RegisterFluidType(AirIndex, nullptr);
    for (auto* e : equations_) e->More().FluidObjects = nullptr;
    kov::Settings.UnitSystem = savedUnits_;
    kov::Settings.PropertyUnitConversion = 1;
    SolverFixture::TearDown();
  }

  static void SetUnits(int system, int temp, int pressure, int energy) {
    kov::Settings.UnitSystem.System = static_cast<uint8_t>(system);
    kov::Settings.UnitSystem.TempScale = static_cast<uint8_t>(temp);
    kov::Settings.UnitSystem.PressureUnit = static_cast<uint8_t>(pressure);
    kov::Settings.UnitSystem.EnergyUnit = static_cast<uint8_t>(energy);
  }

  // A substance object for one call, appended to E's chain as the compiler does.
  kov::TFluid* AddCall(kov::TEquationRec* e, int fluid, int code, std::vector<int> kinds, int nameRef) {
    kov::TOwned<kov::TFluid> made = kov::CreateFluidObject(fluid);
    kov::TFluid* f = made.get();
    EXPECT_NE(f, nullptr);
    f->Opcode = code;
    f->FluidNameRef = nameRef;
    f->ArgCount = static_cast<int32_t>(kinds.size());
    for (size_t k = 0; k < kinds.size(); ++k) f->ArgKind[k + 1] = kinds[k];
    kov::TOwningLink<kov::TFluid>* link = &e->More().FluidObjects;
    while (*link) link = &(*link)->NextFluid;
    *link = std::move(made);
    return f;
  }
  // An equation "program 0 =" whose residual is the program's value; "#-5"
  // pushes the next of Strings.
  kov::TEquationRec* Program(const std::string& program, std::vector<int> strings = {}) {
    auto* e = Detached(program + " 0 =");
    e->More().Strings = std::move(strings);
    equations_.push_back(e);
    return e;
  }
  // One state call Fn(Air, k1=a1, k2=a2) evaluated.
  Extended StateCall(int code, int k1, Extended a1, int k2, Extended a2, int selector = 0) {
    Var("a1_" + std::to_string(serial_), a1, false);
    Var("a2_" + std::to_string(serial_), a2, false);
    std::string prog = selector ? std::to_string(selector) + " " : "";
    prog += "a1_" + std::to_string(serial_) + " a2_" + std::to_string(serial_) + " #-5 #" + std::to_string(code);
    ++serial_;
    auto* e = Program(prog, {air_});
    AddCall(e, AirIndex, code, {k1, k2}, air_);
    return kov::EvaluateEquation(e, 0);
  }

  int air_ = 0;
  int serial_ = 0;
  std::vector<kov::TEquationRec*> equations_;

 private:
  kov::TUnitSystem savedUnits_;
};

using G = TTestIdealGas;
constexpr int kT = kov::qcTemperature, kP = kov::qcPressure, kH = kov::qcEnthalpy, kU = kov::qcIntEnergy,
              kS = kov::qcEntropy, kV = kov::qcVolume;

struct TStateCase {
  int code;
  int selector;
  int k1;
  Extended a1;
  int k2;
  Extended a2;
  Extended expected;
  const char* why;
};

TEST_F(PropDispatchTest, StateFunctionsInInternalUnits) {
  const Extended s350 = 1.005L * std::log(350 / 298.15L) - 0.287L * std::log(2.0L);  // -0.0377951
  const TStateCase cases[] = {
      {211, 0, kT, 300, kP, 100, 1.85925L, "h = 1.005 (300 - 298.15)"},
      {211, 0, kP, 100, kT, 300, 1.85925L, "argument order does not matter"},
      {212, 0, kT, 300, kP, 100, 0.718L * 1.85L, "u = cv (T - T0)"},
      {213, 0, kT, 350, kP, 200, s350, "s = cp ln(T/T0) - R ln(P/P0)"},
      {214, 0, kT, 300, kP, 100, 0.861L, "v = 0.287 * 300 / 100"},
      {223, 0, kT, 300, kP, 100, 1 / 0.861L, "Density is 1 / Volume"},
      {209, 0, kH, 1.85925L, kP, 100, 300, "T from h"},
      {209, 0, kS, s350, kP, 200, 350, "T from s"},
      {209, 0, kU, 0.718L * 1.85L, kP, 100, 300, "T from u"},
      {210, 0, kT, 300, kV, 0.861L, 100, "P from T and v"},
      {216, 1, kT, 300, kP, 100, 1.005L, "SpecHeat (selector 1)"},
      {216, 8, kT, 300, kP, 100, 1.005L, "Cp (selector 8) calls the same slot"},
  };
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    const Extended r = StateCall(c.code, c.k1, c.a1, c.k2, c.a2, c.selector);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(c.expected), 1e-12) << c.why;
  }
}

// The same state in several unit systems: inputs converted from the user's
// units, results back into them (hand values: 300 K = 26.85 C = 80.33 F =
// 540 R; 100 kPa = 1 bar = 0.1 MPa = 14.50377 psia; 1 Btu/lb = 2.326 kJ/kg).
TEST_F(PropDispatchTest, UserUnitsInAndOut) {
  struct TCase {
    int system, temp, pressure, energy;
    int code, selector;
    Extended t, p, expected;
    const char* why;
  };
  const Extended psia = 100 / 6.894758L;
  const TCase cases[] = {
      {0, 0, 0, 1, 211, 0, 26.85L, 100, 1.85925L, "SI C kPa kJ"},
      {0, 0, 0, 0, 211, 0, 26.85L, 100, 1859.25L, "J/kg"},
      {0, 1, 1, 1, 211, 0, 300, 1, 1.85925L, "bar"},
      {0, 1, 3, 1, 214, 0, 300, 0.1L, 0.861L, "MPa"},
      {0, 1, 2, 1, 214, 0, 300, 100000, 0.861L, "Pa"},
      {0, 1, 0, 0, 216, 1, 300, 100, 1005, "a specific heat asked for in J comes back in J/kg-K"},
      {0, 1, 0, 0, 216, 8, 300, 100, 1005, "Cp in J/kg-K"},
      {1, 0, 0, 1, 211, 0, 80.33L, psia, 1.85925L / 2.326L, "English F psia: Btu/lb_m"},
      {1, 1, 0, 1, 211, 0, 540, psia, 1.85925L / 2.326L, "English R"},
      {1, 0, 0, 1, 214, 0, 80.33L, psia, 0.861L / 0.06242797L, "ft^3/lb_m"},
      {1, 0, 0, 1, 216, 1, 80.33L, psia, 1.005L / 4.18689L, "Btu/lb_m-R"},
      {1, 0, 1, 1, 223, 0, 80.33L, 100 / 101.325L, 0.06242797L / 0.861L, "atm; lb_m/ft^3"},
  };
  for (const auto& c : cases) {
    SetUnits(c.system, c.temp, c.pressure, c.energy);
    kov::Run.ErrorCode = 0;
    const Extended r = StateCall(c.code, kT, c.t, kP, c.p, c.selector);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << c.why;
    EXPECT_NEAR(static_cast<double>(r / c.expected), 1.0, 1e-12) << c.why;
  }
  // Molar basis: per kmol (M = 28.97); T back from a molar enthalpy.
  SetUnits(0, 1, 0, 1);
  kov::Settings.UnitSystem.Basis = 1;
  EXPECT_NEAR(static_cast<double>(StateCall(211, kT, 300, kP, 100)), 1.85925 * 28.97, 1e-10);
  EXPECT_NEAR(static_cast<double>(StateCall(209, kH, 1.85925L * 28.97L, kP, 100)), 300, 1e-10);
  kov::Settings.UnitSystem.Basis = 0;
}

TEST_F(PropDispatchTest, DispatchStateFlags) {
  kov::Solving.TrigFunctionUsed = 0;
  kov::Settings.PropertyUnitConversion = 0;  // left at 0 by an inner call, say
  EXPECT_NEAR(static_cast<double>(StateCall(211, kT, 300, kP, 100)), 1.85925, 1e-12);
  EXPECT_EQ(kov::Solving.TrigFunctionUsed, 1) << "the result depends on the unit settings";
  EXPECT_EQ(kov::Settings.PropertyUnitConversion, 1) << "a state call converts its values";

  // Code 217 neither fills arguments nor touches the conversion flag.
  kov::Settings.PropertyUnitConversion = 0;
  kov::Solving.TrigFunctionUsed = 0;
  auto* e = Program("1 #-5 #217", {air_});
  AddCall(e, AirIndex, 217, {}, air_);
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 28.97, 1e-15);
  EXPECT_EQ(kov::Settings.PropertyUnitConversion, 0);
  EXPECT_EQ(kov::Solving.TrigFunctionUsed, 0);
}

TEST_F(PropDispatchTest, SelectorOutsideTheTableIsTheValue) {
  EXPECT_EQ(StateCall(216, kT, 300, kP, 100, 11), 11) << "216 with selector 11";
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  auto* e = Program("99 #-5 #217", {air_});
  AddCall(e, AirIndex, 217, {}, air_);
  EXPECT_EQ(kov::EvaluateEquation(e, 0), 99);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(PropDispatchTest, ConstantsResolveTheirSubstanceEveryTime) {
  auto* e = Program("1 #-5 #217", {air_});
  kov::TFluid* first = AddCall(e, AirIndex, 217, {}, air_);
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 28.97, 1e-15);
  EXPECT_NE(e->FluidObjects(), first) << "the object was made anew";
  kov::TFluid* second = e->FluidObjects();
  EXPECT_EQ(second->Opcode, 217);
  EXPECT_EQ(second->FluidNameRef, air_);
  kov::EvaluateEquation(e, 0);
  EXPECT_NE(e->FluidObjects(), second);
  // isIdealGas of the test substance, T_crit of it (not given: error 215).
  auto* e2 = Program("5 #-5 #217", {air_});
  AddCall(e2, AirIndex, 217, {}, air_);
  EXPECT_EQ(kov::EvaluateEquation(e2, 0), 1);
  auto* e3 = Program("2 #-5 #217", {air_});
  AddCall(e3, AirIndex, 217, {}, air_);
  kov::EvaluateEquation(e3, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
  EXPECT_EQ(kov::Run.MessageParams[1], "T_crit");
}

TEST_F(PropDispatchTest, SubstanceGivenByStringVariable) {
  // F$ holds a substance name; the call was compiled for "DEFER".
  const int fv = Var("F$", air_, false);
  Var("t", 300, false);
  Var("p", 100, false);
  auto* e = Program("t p F$ #211");
  kov::TFluid* deferred = AddCall(e, 0, 211, {kT, kP}, 0);
  kov::TFluid* tail = AddCall(e, AirIndex, 209, {kH, kP}, air_);  // a later call of the equation
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 1.85925, 1e-12);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  kov::TFluid* now = e->FluidObjects();
  ASSERT_NE(now, deferred);
  EXPECT_EQ(now->FluidIndex, AirIndex);
  EXPECT_EQ(now->FluidNameRef, air_);
  EXPECT_EQ(now->Opcode, 211);
  EXPECT_EQ(now->ArgCount, 2);
  EXPECT_EQ(now->ArgKind[1], kT);
  EXPECT_EQ(now->ArgKind[2], kP);
  EXPECT_EQ(now->NextFluid, tail) << "the new object takes the old one's place";
  // Same value: no new lookup.
  kov::EvaluateEquation(e, 0);
  EXPECT_EQ(e->FluidObjects(), now);
  // Another text of the same substance: a new object again.
  P->Model.Variables[fv]->Value = kov::Workspace.StringConstants.Add("  air ");
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 1.85925, 1e-12);
  EXPECT_NE(e->FluidObjects(), now);
  EXPECT_EQ(e->FluidObjects()->FluidIndex, AirIndex);
  // An unknown name: error 29 with the upper-case name, the object stays.
  kov::TFluid* before = e->FluidObjects();
  P->Model.Variables[fv]->Value = kov::Workspace.StringConstants.Add(" Wter");
  kov::Run.ErrorCode = 0;
  kov::EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 29);
  EXPECT_EQ(kov::Run.MessageParams[1], "WTER");
  EXPECT_EQ(kov::Run.PendingHelpContext, 360);
  EXPECT_EQ(e->FluidObjects(), before);
}

TEST_F(PropDispatchTest, DesignatorZeroUsesTheCompiledObject) {
  Var("t", 300, false);
  Var("p", 100, false);
  auto* e = Program("t p 0 #211");
  kov::TFluid* f = AddCall(e, AirIndex, 211, {kT, kP}, air_);
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 1.85925, 1e-12);
  EXPECT_EQ(e->FluidObjects(), f);
}

TEST_F(PropDispatchTest, NestedCallsFindTheirObjects) {
  // Enthalpy(Air, T=Temperature(Air, h=h0, P=p), P=p) = h0: the chain holds
  // the outer call first (text order), the inner word is met first.
  Var("h0", 12.5L, false);
  Var("p", 150, false);
  auto* e = Program("h0 p #-5 #209 p #-5 #211", {air_, air_});
  AddCall(e, AirIndex, 211, {kT, kP}, air_);
  AddCall(e, AirIndex, 209, {kH, kP}, air_);
  EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e, 0)), 12.5, 1e-12);
  EXPECT_EQ(kov::Run.ErrorCode, 0);

  // The inner call's substance switches at run time: the cursor must not be
  // left on the freed object.
  const int other = kov::Workspace.StringConstants.Add(" Air");
  auto* e2 = Program("h0 p #-5 #209 p #-5 #211", {other, air_});
  AddCall(e2, AirIndex, 211, {kT, kP}, air_);
  AddCall(e2, AirIndex, 209, {kH, kP}, air_);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(static_cast<double>(kov::EvaluateEquation(e2, 0)), 12.5, 1e-12);
    EXPECT_EQ(kov::Run.ErrorCode, 0);
  }

  // A code word without an object of its code: error 328.
  auto* e3 = Program("h0 p #-5 #212", {air_});
  AddCall(e3, AirIndex, 211, {kT, kP}, air_);
  EXPECT_EQ(kov::EvaluateEquation(e3, 0), -999);
  EXPECT_EQ(kov::Run.ErrorCode, kov::msgNestedPropertyCall);
}

// In complex mode a property value is real: the imaginary stack is brought
// level with the value stack and its top is 0.
TEST_F(PropDispatchTest, ComplexModeValueIsReal) {
  static int32_t top, imagTop;
  static Extended imag;
  // The probe sits on a code that complex mode leaves to the real handlers
  // (complex mode refuses Bessel functions before any handler runs).
  kov::SetCodeHandler(kov::fwIf, [](kov::TEvaluation& ev, int32_t) {
    top = ev.Top;
    imagTop = ev.ImagTop;
    imag = ev.Imag[ev.ImagTop];
  });
  auto* savedComplex = kov::ComplexOperatorHandler;
  kov::ComplexOperatorHandler = [](kov::TEvaluation& ev, int32_t) { --ev.Top; };
  P->Model.ComplexMode = 1;
  Var("t", 300, false);
  Var("p", 100, false);
  auto* e = Program("2 t p #-5 #211 #204", {air_});
  AddCall(e, AirIndex, 211, {kT, kP}, air_);
  top = imagTop = -1;
  imag = 7;
  kov::EvaluateEquation(e, 0);
  P->Model.ComplexMode = 0;
  kov::ComplexOperatorHandler = savedComplex;
  kov::SetCodeHandler(kov::fwIf, nullptr);
  EXPECT_EQ(top, 2) << "the constant 2 and the property value";
  EXPECT_EQ(imagTop, top);
  EXPECT_EQ(imag, 0);
}

TEST_F(PropDispatchTest, FailuresOfTheSlotsStandAsTheirOwn) {
  // Quality is not served by the test substance: the base's error 215.
  StateCall(215, kT, 300, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
  EXPECT_EQ(kov::Run.MessageParams[1], "Quality");
  // A state from (h, u) cannot be fixed: the substance's own error.
  kov::Run.ErrorCode = 0;
  StateCall(211, kH, 1, kU, 1);
  EXPECT_EQ(kov::Run.ErrorCode, 101);
  // WetBulb on a pure substance: 118 naming "Wetbulb".
  kov::Run.ErrorCode = 0;
  Var("a", 1, false);
  auto* e = Program("a a a #-5 #219", {air_});
  AddCall(e, AirIndex, 219, {kT, kP, kov::qcRelHum}, air_);
  kov::EvaluateEquation(e, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 118);
  EXPECT_EQ(kov::Run.MessageParams[1], "Wetbulb");
  // Density of a zero volume (T = 0 K) is a division by zero, not infinity.
  kov::Run.ErrorCode = 0;
  StateCall(223, kT, 0, kP, 100);
  EXPECT_EQ(kov::Run.ErrorCode, 4);
}

TEST_F(PropDispatchTest, ProbeOnlyRule) {
  // The base object ("DEFER"): the probe reports nothing and computes nothing.
  kov::TOwned<kov::TFluid> base = kov::CreateFluidObject(0);
  base->ArgCount = 2;
  base->ArgKind[1] = kT;
  base->ArgKind[2] = kP;
  for (int code : {209, 210, 211, 212, 213, 214, 215, 223}) {
    kov::Run.ErrorCode = 0;
    EXPECT_EQ(kov::ProbePropertyCall(*base, code, 0), -999) << code;
    EXPECT_EQ(kov::Run.ErrorCode, 0) << code;
    EXPECT_EQ(base->ProbeOnly, 0) << "cleared after the probe";
  }
  EXPECT_EQ(kov::ProbePropertyCall(*base, 217, 1), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 0) << "MolarMass of DEFER while probing";
  // Outside the probe the same slots report.
  EXPECT_EQ(kov::CallFluidSlot(*base, kov::slotMolarMass, nullptr), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 119);
  base.reset();

  // The test substance: argument errors are raised while probing.
  kov::TOwned<kov::TFluid> gas = kov::CreateFluidObject(AirIndex);
  gas->ArgCount = 1;
  gas->ArgKind[1] = kT;
  kov::Run.ErrorCode = 0;
  kov::ProbePropertyCall(*gas, 211, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 201) << "one argument";
  gas->ArgCount = 2;
  gas->ArgKind[2] = kT;
  kov::Run.ErrorCode = 0;
  kov::ProbePropertyCall(*gas, 211, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 202) << "T twice";
  gas->ArgKind[2] = kP;
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(kov::ProbePropertyCall(*gas, 211, 0), 0) << "nothing computed while probing";
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  // Calls the compiler does not probe call nothing.
  gas->ArgCount = 1;
  for (auto [code, sub] : {std::pair{216, 5}, {216, 8}, {216, 9}, {217, 9}, {218, 2}, {219, 0}, {222, 0}}) {
    kov::Run.ErrorCode = 0;
    EXPECT_FALSE(kov::PropertyCallIsProbed(code, sub));
    EXPECT_EQ(kov::ProbePropertyCall(*gas, code, sub), 0);
    EXPECT_EQ(kov::Run.ErrorCode, 0) << code << "/" << sub;
  }
  for (auto [code, sub] : {std::pair{216, 1}, {216, 4}, {217, 1}, {217, 8}, {218, 1}, {223, 0}})
    EXPECT_TRUE(kov::PropertyCallIsProbed(code, sub)) << code << "/" << sub;
}

TEST_F(PropDispatchTest, SlotTableMatchesThePropertyFunctions) {
  struct TRow {
    int code, selector, slot;
  };
  const TRow rows[] = {
      {209, 0, kov::slotTemperature}, {214, 0, kov::slotVolume},       {223, 0, kov::slotVolume},
      {216, 1, kov::slotSpecHeat},    {216, 8, kov::slotSpecHeat},     {216, 9, kov::slotCv},
      {216, 10, kov::slotFugacity},   {217, 5, kov::slotIsIdealGas},   {217, 8, kov::slotDipole},
      {217, 11, kov::slotSigmaLJ},    {218, 2, kov::slotPSat},         {222, 0, kov::slotRelHum},
      {216, 11, -1},                  {217, 0, -1},                    {208, 0, -1},
  };
  for (const auto& r : rows) EXPECT_EQ(kov::PropertySlotOf(r.code, r.selector), r.slot) << r.code << "/" << r.selector;
  // Every property function reaches a slot.
  for (int k = 1; k <= kov::PropertyFunctionCount; ++k) {
    const kov::TFunctionRec* f = kov::Program.PropertyFunctionTable[k];
    EXPECT_GE(kov::PropertySlotOf(f->Code, f->SubCode), 1) << f->Name;
  }
}

// ---- The base substance object ------------------------------------------------

TEST_F(PropDispatchTest, BaseSlotsReportWhatIsMissing) {
  struct TCase {
    int slot, message;
    const char* param;
  };
  const TCase cases[] = {
      {kov::slotMolarMass, 119, ""},           {kov::slotTCrit, 215, "T_crit"},
      {kov::slotEnthalpy, 215, "Enthalpy"},    {kov::slotConductivity, 215, "Conductivity"},
      {kov::slotWetBulb, 118, "Wetbulb"},      {kov::slotDewPoint, 118, "DewPoint"},
      {kov::slotHumRat, 118, "HumRat"},        {kov::slotRelHum, 118, "RelHum"},
      {kov::slotSurfaceTension, 215, "Surface tension"},
      {kov::slotVolExpCoef, 215, "VolExpCoef"}, {kov::slotFugacity, 215, "Fugacity"},
      {kov::slotTSat, 118, "T_sat"},           {kov::slotPSat, 118, "P_sat"},
      {kov::slotEnthalpyFusion, 215, "Enthalpy_Fusion"},
      {kov::slotEkLJ, 215, "Lennard Jones potentials"}, {kov::slotSigmaLJ, 215, "Lennard Jones potentials"},
      {kov::slotPhi0, 215, "Phi0"},            {kov::slotRhoSatVap, 215, "rho_satVap"},
  };
  kov::TFluid f;
  Extended args[3] = {1, 2, 3};
  for (const auto& c : cases) {
    kov::Run.ErrorCode = 0;
    kov::Run.MessageParams[1] = "";
    EXPECT_EQ(kov::CallFluidSlot(f, c.slot, args), -999) << c.slot;
    EXPECT_EQ(kov::Run.ErrorCode, c.message) << c.slot;
    EXPECT_EQ(kov::Run.MessageParams[1], c.param) << c.slot;
    // A pending error is never overwritten, and neither are its parameters.
    kov::Run.ErrorCode = 7;
    kov::Run.MessageParams[1] = "pending";
    EXPECT_EQ(kov::CallFluidSlot(f, c.slot, args), -999);
    EXPECT_EQ(kov::Run.ErrorCode, 7);
    EXPECT_EQ(kov::Run.MessageParams[1], "pending");
    // A warning is replaced by the error.
    kov::Run.ErrorCode = -5;
    kov::CallFluidSlot(f, c.slot, args);
    EXPECT_EQ(kov::Run.ErrorCode, c.message);
  }
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(f.isIdealGas(), 1);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  int32_t count = 3, n = 7;
  Extended values[10];
  for (auto& v : values) v = 5;
  std::vector<Extended> xs{1, 2}, ys{3};
  f.PlotLine(11, count, values, n, xs, ys);
  for (auto v : values) EXPECT_EQ(v, 0);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(xs.empty() && ys.empty());
}

// ---- The fluid factory ------------------------------------------------------------

TEST_F(PropDispatchTest, FactoryFillsTheObject) {
  struct TCase {
    int index, help;
  };
  // Objects of numbers below 80 carry the entry's help topic, later ones none.
  for (const TCase c : {TCase{0, 0}, {5, 265}, {26, 295}, {79, 424}, {80, 0}, {96, 0}}) {
    kov::Program.FluidTable[c.index].Allocated = 0;
    kov::TOwned<kov::TFluid> f = kov::CreateFluidObject(c.index);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FluidIndex, c.index);
    EXPECT_EQ(f->HelpContext, c.help) << c.index;
    EXPECT_EQ(f->NextFluid, nullptr);
    EXPECT_EQ(f->Opcode, 0);
    EXPECT_EQ(f->FluidNameRef, 0);
    EXPECT_EQ(kov::Program.FluidTable[c.index].Allocated, 1);
  }
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(kov::CreateFluidObject(kov::Program.FluidCount + 1), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 353);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(kov::CreateFluidObject(-1), nullptr);
  EXPECT_EQ(kov::Run.ErrorCode, 353);
}

TEST_F(PropDispatchTest, FluidFromValueRules) {
  kov::TEquationRec e;
  e.More().FluidObjects = kov::CreateFluidObject(0);
  kov::TFluid* obj = e.FluidObjects();
  obj->Opcode = 213;
  obj->ArgCount = 2;
  obj->ArgKind[1] = kS;
  obj->ArgKind[2] = kP;
  obj->ProbeOnly = 1;
  // "DEFER" is not a substance at run time.
  kov::FluidFromValue(kov::Workspace.StringConstants.Add("defer"), &e, obj);
  EXPECT_EQ(kov::Run.ErrorCode, 29);
  EXPECT_EQ(kov::Run.MessageParams[1], "DEFER");
  EXPECT_EQ(e.FluidObjects(), obj);
  // A name resolves to its entry whatever its case and blanks.
  kov::Run.ErrorCode = 0;
  const int steam = kov::Workspace.StringConstants.Add(" steam ");
  kov::FluidFromValue(steam, &e, obj);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_EQ(e.FluidObjects(), obj);
  EXPECT_EQ(obj->FluidIndex, 26);
  EXPECT_EQ(obj->FluidNameRef, steam);
  EXPECT_EQ(obj->Opcode, 213);
  EXPECT_EQ(obj->ArgKind[1], kS);
  EXPECT_EQ(obj->ProbeOnly, 1);
  // An object that is not in the equation's chain: 353, nothing replaced.
  kov::TOwned<kov::TFluid> strayOwner = kov::CreateFluidObject(0);
  kov::TFluid* stray = strayOwner.get();
  kov::TFluid* strayBefore = stray;
  kov::FluidFromValue(steam, &e, stray);
  EXPECT_EQ(kov::Run.ErrorCode, 353);
  EXPECT_EQ(stray, strayBefore);
}

TEST_F(PropDispatchTest, EquationDisposalFreesItsSubstances) {
  kov::TRecordStore<kov::TEquationRec> owner;
  auto* e = owner.Add(std::make_unique<kov::TEquationRec>());
  AddCall(e, AirIndex, 211, {kT, kP}, air_);
  AddCall(e, AirIndex, 209, {kH, kP}, air_);
  AddCall(e, AirIndex, 214, {kT, kP}, air_);
  const int before = TTestIdealGas::Destroyed;
  kov::DisposeEquation(e, owner);
  EXPECT_EQ(TTestIdealGas::Destroyed - before, 3);
}

}  // namespace
}  // namespace kovtest
