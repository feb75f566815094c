// User ideal gases from ".IDG" property files: the reader, the two forms of
// heat capacity, the cached record, and the messages of files that cannot be
// read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "core/QuotedParam.h"
#include "core/FluidTable.h"
#include "core/Messages.h"
#include "core/PropertyUnits.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Warnings.h"
#include "properties/IdealGasUser.h"

namespace {

using kov::Extended;

struct TGasFile {
  std::string name = "UserGas";
  std::string mw = "28", form = "100", lo = "200", hi = "1000";
  std::vector<std::pair<std::string, std::string>> terms = {{"29", "0"}};
  std::string t0 = "298.15", p0 = "100", href = "1000", sref = "200";
  std::string critical = "";  // lines after the conductivity coefficients
  std::string Text() const {
    std::ostringstream o;
    o << name << "\n" << mw << " molar mass\n" << form << " Ts\n" << lo << " low T\n" << hi << " high T\n";
    // Always writes ten term lines, filling up with "0 0", so the lines after them keep their
    // numbers however many terms a test sets.
    for (int i = 0; i < 10; ++i) {
      if (i < static_cast<int>(terms.size()))
        o << terms[i].first << " " << terms[i].second << " term\n";
      else
        o << "0 0\n";
    }
    o << t0 << "\n" << p0 << "\n" << href << "\n" << sref << "\n";
    o << "0 viscosity form\n0 conductivity form\n100\n1000\n";
    o << "1E-6\n5E-8\n0\n0\n0\n0\n";  // mu = 1E-6 + 5E-8 T
    o << "100\n1000\n0.001\n1E-4\n0\n0\n0\n0\n";
    o << critical;
    return o.str();
  }
};

class UserIdealGas : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh fluid table, with room for the files of this test.
    kov::BuildFluidTables();
    // Records outlive the objects made from them, so they are dropped here to make each test read
    // its own file.
    kov::ForgetUserIdealGasRecords();
    kov::Run.ErrorCode = 0;
    kov::Warnings.Reset();
    kov::Settings.Preferences.DisplayWarningsPref = 1;
    kov::Settings.UnitSystem = kov::TUnitSystem{};
    kov::Settings.UnitSystem.TempScale = 1;
    kov::Settings.UnitSystem.EnergyUnit = 1;
    kov::Settings.UnitSystem.Basis = 1;  // molar: the file's own units
    kov::Settings.PropertyUnitConversion = 1;
  }
  // Several tests end with an error pending on purpose; it must not carry over into the next test,
  // nor must the molar basis.
  void TearDown() override {
    kov::Settings.UnitSystem.Basis = 0;
    kov::Run.ErrorCode = 0;
  }

  // Registers File under a name of its own and returns its fluid number.
  int32_t Register(TGasFile file) {
    // The serial number runs on through all tests of the process, so no two registered gases share
    // a name; a name set by the caller is overwritten.
    static int serial = 0;
    file.name = "UserGas" + std::to_string(++serial);
    const auto path = folder_ / (file.name + ".IDG");
    std::ofstream(path) << file.Text();
    // Cleared first so that the check below sees only the registration. Unreadable numbers do not
    // show up here: the malformed-file tests get their error from Make.
    kov::Run.ErrorCode = 0;
    kov::AddUserFluid(path.string());
    EXPECT_EQ(kov::Run.ErrorCode, 0);
    lastPath_ = path;
    return kov::FindFluidIndex(file.name);
  }
  static std::unique_ptr<kov::TUserIdealGasFluid> Make(int32_t index) {
    return std::make_unique<kov::TUserIdealGasFluid>(index);
  }
  // P = 0 means that temperature is the only argument. ArgKind counts from 1 but the values from
  // 0, so a[0] belongs to ArgKind[1].
  static Extended Call(kov::TFluid& f, kov::TFluidSlot slot, Extended T, Extended P = 0) {
    f.ArgCount = P > 0 ? 2 : 1;
    f.ArgKind[1] = kov::qcTemperature;
    f.ArgKind[2] = kov::qcPressure;
    Extended a[3] = {T, P, 0};
    kov::Settings.PropertyUnitConversion = 1;
    return kov::CallFluidSlot(f, slot, a);
  }

  kovtest::TTempFolder folder_{"idg"};
  std::filesystem::path lastPath_;
};

TEST_F(UserIdealGas, ConstantHeatCapacity) {
  // Ts = 100, a0 = 29, b0 = 0: cp = 29, h = HRef + 29 (T - T0),
  // s(T, P0) = SRef + 29 ln(T/T0).
  auto gas = Make(Register(TGasFile{}));
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotSpecHeat, 700)), 29, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEnthalpy, 700)), 1000 + 29 * (700 - 298.15), 1e-9);
  // The pressure equals P0, so no pressure term enters: 200 + 29 ln(2.3478) is about 224.75.
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEntropy, 700, 100)), 200 + 29 * std::log(700 / 298.15), 1e-9);
  EXPECT_NEAR(static_cast<double>(gas->MolarMass()), 28, 0);
  EXPECT_EQ(gas->TMin, 200);
  EXPECT_EQ(gas->TMax, 1000);
  // Viscosity form 0 from the file: 1E-6 + 5E-8 T.
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotViscosity, 400)), 1E-6 + 5E-8 * 400, 1e-18);
  // Without critical data: not available.
  EXPECT_EQ(gas->T_crit(), -999);
  EXPECT_EQ(kov::Run.ErrorCode, 334);
  kov::Run.ErrorCode = 0;
  EXPECT_EQ(gas->P_crit(), -999);
  EXPECT_EQ(gas->AcentricFactor(), -999);
  kov::Run.ErrorCode = 0;
  // Unlike the critical data, a missing dipole moment gives 0 and not -999, so only the error code
  // tells it from a real zero.
  EXPECT_EQ(gas->Dipole(), 0);
  EXPECT_EQ(kov::Run.ErrorCode, 215);
}

TEST_F(UserIdealGas, PowerTermsIntegrateInClosedForm) {
  // cp = 20 + 10 (T/100)^-1 + 3 (T/100)^0.5: the term with b = -1 gives
  // Ts a ln(theta) in h; the term with b = 0 gives a ln(theta) in s.
  TGasFile f;
  f.terms = {{"20", "0"}, {"10", "-1"}, {"3", "0.5"}};
  auto gas = Make(Register(f));
  // Antiderivatives of cp and cp/T without their constants, which cancel because only differences
  // from 298.15 K are used. For b = 0.5, h gets Ts a theta^1.5/1.5 and s gets a theta^0.5/0.5.
  auto H = [](double T) { return 100 * (20 * T / 100 + 10 * std::log(T / 100) + 3 * std::pow(T / 100, 1.5) / 1.5); };
  auto S = [](double T) { return 20 * std::log(T / 100) - 10 * 100 / T + 3 * std::pow(T / 100, 0.5) / 0.5; };
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEnthalpy, 800)), 1000 + H(800) - H(298.15), 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEntropy, 800, 100)), 200 + S(800) - S(298.15), 1e-9);
  // At 500 K theta is 5: 20 + 2 + 6.708 = 28.708.
  const double cp = 20 + 10 * 100 / 500.0 + 3 * std::sqrt(5.0);
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotSpecHeat, 500)), cp, 1e-5);
}

TEST_F(UserIdealGas, AlyLeeForm) {
  // cp = A + B ((C/T)/sinh(C/T))^2 + D ((E/T)/cosh(E/T))^2 in J/kmol-K.
  TGasFile f;
  // A form of -1 in place of a positive Ts selects this equation.
  f.form = "-1";
  // The first column holds A, B, C, D and E in that order; the second is left at 0.
  f.terms = {{"33000", "0"}, {"25000", "0"}, {"1500", "0"}, {"9000", "0"}, {"600", "0"}};
  auto gas = Make(Register(f));
  ASSERT_EQ(kov::Run.ErrorCode, 0);
  // The division by 1000 turns J into the kJ of the results. At 600 K, x = 2.5 and y = 1 give
  // about 41.05 kJ/kmol-K.
  auto cp = [](double T) {
    const double x = 1500 / T, y = 600 / T;
    return (33000 + 25000 * std::pow(x / std::sinh(x), 2) + 9000 * std::pow(y / std::cosh(y), 2)) / 1000;
  };
  for (double T : {300.0, 600.0, 950.0})
    EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotSpecHeat, T)) / cp(T), 1, 1e-5) << T;
  // At T0 and P0 the results must be HRef and SRef themselves, whatever the form of cp.
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEnthalpy, 298.15)), 1000, 1e-9);
  EXPECT_NEAR(static_cast<double>(Call(*gas, kov::slotEntropy, 298.15, 100)), 200, 1e-9);
  // cp = T ds/dT.
  const double T = 500;
  const double tds = T * static_cast<double>(Call(*gas, kov::slotEntropy, T + 0.01, 100) -
                                            Call(*gas, kov::slotEntropy, T - 0.01, 100)) / 0.02;
  EXPECT_NEAR(tds / cp(T), 1, 1e-6);
}

TEST_F(UserIdealGas, CriticalDataAreReadWhereverTheyStand) {
  TGasFile f;
  // Mixes a value followed by words with two values on one line; the reader must take the four
  // numbers in order all the same.
  f.critical = "500 critical temperature\n4000  0.004\n0.2\n";
  auto gas = Make(Register(f));
  EXPECT_NEAR(static_cast<double>(gas->T_crit()), 500, 0);
  EXPECT_NEAR(static_cast<double>(gas->P_crit()), 4000, 0);
  EXPECT_NEAR(static_cast<double>(gas->v_crit()), 0.004 * 28, 1e-15);  // per kmol
  EXPECT_NEAR(static_cast<double>(gas->AcentricFactor()), 0.2, 0);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
}

TEST_F(UserIdealGas, TheFileIsReadOncePerGas) {
  const int32_t index = Register(TGasFile{});
  auto first = Make(index);
  // With the file gone, the second object can get its data only from the cached record.
  std::filesystem::remove(lastPath_);
  auto second = Make(index);
  EXPECT_EQ(kov::Run.ErrorCode, 0);
  EXPECT_NEAR(static_cast<double>(Call(*second, kov::slotEnthalpy, 700)), 1000 + 29 * (700 - 298.15), 1e-9);
  EXPECT_NE(first->Coeffs, second->Coeffs) << "each object owns its copy";
}

TEST_F(UserIdealGas, MalformedFilesAreRefusedWithTheLine) {
  // Each case spoils one field of an otherwise good file, chosen through a pointer to member, so
  // the reported line can come only from that field.
  struct TCase {
    std::string TGasFile::*field;
    const char* value;
    int line;
  } cases[] = {
      {&TGasFile::lo, "cold", 4},
      {&TGasFile::form, "0", 3},   // Ts = 0 would divide by zero
      {&TGasFile::mw, "-4", 2},
      {&TGasFile::t0, "x", 16},
  };
  for (const TCase& c : cases) {
    TGasFile f;
    f.*c.field = c.value;
    const int32_t index = Register(f);
    auto gas = Make(index);
    EXPECT_EQ(kov::Run.ErrorCode, 336) << c.value;
    EXPECT_EQ(kov::Run.MessageParams[1], lastPath_.string());
    EXPECT_EQ(kov::Run.MessageParams[2], std::to_string(c.line)) << c.value;
    EXPECT_EQ(kov::FluidEntry(index)->UserData, nullptr) << "nothing cached";
  }
  // A non-numeric coefficient on line 7 (the second term line).
  TGasFile f;
  f.terms = {{"29", "0"}, {"abc", "1"}};
  auto gas = Make(Register(f));
  EXPECT_EQ(kov::Run.ErrorCode, 336);
  EXPECT_EQ(kov::Run.MessageParams[2], "7");
  std::string text;
  kov::GetMessageText(1000, 336, text);
  // The message takes its file name and line from MessageParams 1 and 2.
  EXPECT_EQ(text, "Error in reading " + lastPath_.string() + " on line 7.");
  // A file that ends among the term lines.
  kov::Run.ErrorCode = 0;
  const auto cut = folder_ / "Cut.IDG";
  std::ofstream(cut) << "CutGas\n28\n100\n200\n1000\n29 0\n";
  kov::AddUserFluid(cut.string());
  auto cutGas = Make(kov::FindFluidIndex("CutGas"));
  EXPECT_EQ(kov::Run.ErrorCode, 336);
  EXPECT_EQ(kov::Run.MessageParams[2], "7");
}

TEST_F(UserIdealGas, AMissingFileIsAnIOError) {
  const int32_t index = Register(TGasFile{});
  // Removed after registration but before the first object is made, so no record exists yet and
  // the read must fail.
  std::filesystem::remove(lastPath_);
  auto gas = Make(index);
  EXPECT_EQ(kov::Run.ErrorCode, 355);
  EXPECT_EQ(kov::Run.MessageParams[1], "2");
  // The name is the program's text already: marked to be shown as it stands.
  EXPECT_EQ(kov::Run.MessageParams[2], std::string(1, kov::LiteralParamMark) + lastPath_.string());
}

TEST_F(UserIdealGas, RangeWarningEndsWithTheSuppressionHint) {
  TGasFile f;
  auto gas = Make(Register(f));
  // Register chose the name, so it is looked up through the fluid table.
  const std::string name = kov::FluidEntry(gas->SpeciesId)->Name;
  // 150 K lies below the file's lower limit of 200 K, for this call and for the enthalpy call that
  // does warn.
  gas->IdealEntropy(150);
  EXPECT_TRUE(kov::Warnings.WarningLines.empty()) << "the entropy never warns";
  Call(*gas, kov::slotEnthalpy, 150);
  ASSERT_FALSE(kov::Warnings.WarningLines.empty());
  EXPECT_EQ(kov::Warnings.WarningLines[0],
            name + kov::RawMessageText(146) + "200<T<1000 K.  " + kov::RawMessageText(626));
}

}  // namespace
