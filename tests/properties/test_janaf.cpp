#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "properties/Janaf.h"

namespace {

using kov::Janaf;
using kov::JanafLookup;

const std::string ShippedFolder = std::string(KOV_EXAMPLES_DIR) + "/../data";

// Coefficients as published in NASA TM-4513 (McBride, Gordon and Reno, 1993),
// first the set for 1000..6000 K, then the set for 200..1000 K.
struct TPublished {
  const char* Name;
  double High[7];
  double Low[7];
};

const TPublished Published[] = {
    {"CO2",
     {4.63659493, 2.74131991e-03, -9.95828531e-07, 1.60373011e-10, -9.16103468e-15, -4.90249341e+04, -1.93534855},
     {2.35677352, 8.98459677e-03, -7.12356269e-06, 2.45919022e-09, -1.43699548e-13, -4.83719697e+04, 9.90105222}},
    {"H2O",
     {2.67703787, 2.97318329e-03, -7.7376969e-07, 9.44336689e-11, -4.26900959e-15, -2.98858938e+04, 6.88255571},
     {4.19864056, -2.0364341e-03, 6.52040211e-06, -5.48797062e-09, 1.77197817e-12, -3.02937267e+04, -0.849032208}},
    {"N2",
     {2.95257626, 1.39690057e-03, -4.92631691e-07, 7.86010367e-11, -4.60755321e-15, -923.948645, 5.87189252},
     {3.53100528, -1.23660987e-04, -5.02999437e-07, 2.43530612e-09, -1.40881235e-12, -1046.97628, 2.96747468}},
    {"O2",
     {3.66096083, 6.56365523e-04, -1.41149485e-07, 2.05797658e-11, -1.29913248e-15, -1215.97725, 3.41536184},
     {3.78245636, -2.99673415e-03, 9.847302e-06, -9.68129508e-09, 3.24372836e-12, -1063.94356, 3.65767573}},
};

// The NASA polynomials, written out term by term (R = 8.314 J/mol-K):
//   Cp/R = a1 + a2 T + a3 T^2 + a4 T^3 + a5 T^4
//   H/R  = a1 T + a2 T^2/2 + a3 T^3/3 + a4 T^4/4 + a5 T^5/5 + a6
//   S/R  = a1 ln T + a2 T + a3 T^2/2 + a4 T^3/3 + a5 T^4/4 + a7
// Worked example, N2 at 300 K (low set): Cp/R = 3.53100528 - 0.0370983
// - 0.0452699 + 0.0657533 - 0.0114114 = 3.5029790, Cp = 29.124 J/mol-K
// (the JANAF table gives 29.125).
void ByHand(const double* a, double T, double& cp, double& h, double& s) {
  const double R = 8.314;
  cp = R * (a[0] + a[1] * T + a[2] * std::pow(T, 2) + a[3] * std::pow(T, 3) + a[4] * std::pow(T, 4));
  h = R * (a[0] * T + a[1] * std::pow(T, 2) / 2 + a[2] * std::pow(T, 3) / 3 + a[3] * std::pow(T, 4) / 4 +
           a[4] * std::pow(T, 5) / 5 + a[5]);
  s = R * (a[0] * std::log(T) + a[1] * T + a[2] * std::pow(T, 2) / 2 + a[3] * std::pow(T, 3) / 3 +
           a[4] * std::pow(T, 4) / 4 + a[6]);
}

TEST(JanafData, ShippedFileMatchesThePublishedPolynomials) {
  for (const TPublished& p : Published) {
    for (double T : {300.0, 1000.0, 3000.0}) {
      SCOPED_TRACE(std::string(p.Name) + " at " + std::to_string(T) + " K");
      double cp0, h0, s0;
      ByHand(T >= 1000 ? p.High : p.Low, T, cp0, h0, s0);
      double cp = -999, h = -999, s = -999;
      ASSERT_EQ(JanafLookup(p.Name, cp, h, s, T, ShippedFolder), "");
      EXPECT_NEAR(cp, cp0, 1e-3 * std::fabs(cp0));
      EXPECT_NEAR(h, h0, 1e-3 * std::fabs(h0));
      EXPECT_NEAR(s, s0, 1e-3 * std::fabs(s0));
    }
  }
}

// Standard state at 298.15 K against the published formation enthalpies and
// entropies (CODATA key values): the data's zero of enthalpy is the elements.
TEST(JanafData, StandardStateAgreesWithTheTables) {
  struct {
    const char* Name;
    double H, S;  // J/mol, J/mol-K
  } const Cases[] = {
      {"CO2", -393510, 213.785}, {"H2O", -241826, 188.835}, {"N2", 0, 191.609}, {"O2", 0, 205.152}};
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    double cp, h, s;
    ASSERT_EQ(JanafLookup(c.Name, cp, h, s, 298.15, ShippedFolder), "");
    EXPECT_NEAR(h, c.H, 0.001 * 393510);
    EXPECT_NEAR(s, c.S, 0.001 * c.S);
  }
}

// The combustion species are all there over their whole range; a monatomic
// gas has Cp = 5/2 R exactly (closed form), below and above 1000 K.
TEST(JanafData, ShippedFileHoldsTheCombustionSpecies) {
  for (const char* name : {"CO2", "H2O", "N2", "O2", "CO", "H2", "OH", "H", "O", "N", "NO", "NO2", "N2O", "CH4",
                           "C2H6", "C3H8", "SO2", "NH3", "Ar", "He"}) {
    for (double T : {300.0, 999.0, 1000.0, 5000.0}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(T) + " K");
      double cp = -999, h = -999, s = -999;
      ASSERT_EQ(JanafLookup(name, cp, h, s, T, ShippedFolder), "");
      EXPECT_GE(cp, 2.5 * 8.314 * 0.999);
      EXPECT_TRUE(std::isfinite(h));
      EXPECT_GT(s, 0);
    }
  }
  for (const char* name : {"AR", "HE"})
    for (double T : {300.0, 2500.0}) {
      double cp, h, s;
      ASSERT_EQ(JanafLookup(name, cp, h, s, T, ShippedFolder), "");
      EXPECT_NEAR(cp, 2.5 * 8.314, 1e-6);
    }
}

// A data file of test species written record by record.
struct TRecord {
  std::string Name;
  double TMin, TMax;
  double High[7], Low[7];
};

void WriteDataFile(const std::string& path, const std::vector<TRecord>& records, const std::string& header = "test\n",
                   int32_t offsetShift = 0, size_t cutAtEnd = 0) {
  std::string body = header;
  for (const TRecord& r : records) {
    std::string rec(149, '\0');
    rec[0] = static_cast<char>(r.Name.size());
    std::memcpy(&rec[1], r.Name.data(), r.Name.size());
    std::memcpy(&rec[21], &r.TMin, 8);
    std::memcpy(&rec[29], &r.TMax, 8);
    std::memcpy(&rec[37], r.High, 56);
    std::memcpy(&rec[93], r.Low, 56);
    body += rec;
  }
  body.resize(body.size() - cutAtEnd);
  const int32_t offset = static_cast<int32_t>(header.size()) + offsetShift;
  body.append(reinterpret_cast<const char*>(&offset), 4);
  std::ofstream(path, std::ios::binary) << body;
}

// Constant Cp: 5R from 1000 K up, 3R below, so the set used shows in Cp.
const std::vector<TRecord> TestSpecies = {
    {"ALPHA", 300, 5000, {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}},
    {"TESTGAS", 200, 6000, {5, 0, 0, 0, 0, 100, 2}, {3, 0, 0, 0, 0, 0, 1}},
};

class JanafFile : public ::testing::Test {
 protected:
  kovtest::TTempFolder Folder{"janaf"};
  void SetUp() override { WriteDataFile((Folder / "JANAF.DLP").string(), TestSpecies); }
};

TEST_F(JanafFile, CoefficientSetChangesAtExactly1000K) {
  const double R = 8.314;
  double cp, h, s;
  ASSERT_EQ(JanafLookup("TESTGAS", cp, h, s, 1000.0, Folder.Dir()), "");
  EXPECT_DOUBLE_EQ(cp, 5 * R);
  EXPECT_DOUBLE_EQ(h, R * (5 * 1000.0 + 100));
  EXPECT_DOUBLE_EQ(s, R * (5 * std::log(1000.0) + 2));
  ASSERT_EQ(JanafLookup("TESTGAS", cp, h, s, 999.999, Folder.Dir()), "");
  EXPECT_DOUBLE_EQ(cp, 3 * R);
  EXPECT_DOUBLE_EQ(s, R * (3 * std::log(999.999) + 1));
}

TEST_F(JanafFile, NamesCompareAfterUpperCasingAndExactly) {
  double cp = -999, h = -999, s = -999;
  EXPECT_EQ(JanafLookup("TestGas", cp, h, s, 500, Folder.Dir()), "");
  EXPECT_DOUBLE_EQ(cp, 3 * 8.314);
  // A prefix or a longer name is another substance.
  for (const char* name : {"TESTGA", "TESTGAS2", " TESTGAS"}) {
    cp = h = s = -999;
    EXPECT_EQ(JanafLookup(name, cp, h, s, 500, Folder.Dir()), std::string(name) + " was not found in the database.");
    EXPECT_EQ(cp, -999);
  }
}

TEST_F(JanafFile, TemperatureOutsideTheRangeNamesBothLimits) {
  for (double T : {199.0, 6000.5, std::nan("")}) {
    double cp = -999, h = -999, s = -999;
    EXPECT_EQ(JanafLookup("testgas", cp, h, s, T, Folder.Dir()),
              "The data for TESTGAS are valid for temperatures between  200 and 6000 K");
    EXPECT_EQ(cp, -999);
    EXPECT_EQ(h, -999);
    EXPECT_EQ(s, -999);
  }
}

TEST(JanafFileErrors, MissingOrDamagedFilesGiveAMessage) {
  kovtest::TTempFolder folder("janaf_bad");
  const std::string path = (folder / "JANAF.DLP").string();
  const std::string unreadable = "JANAF.DLP was not found or unreadable. ";
  double cp = -999, h = -999, s = -999;
  EXPECT_EQ(JanafLookup("TESTGAS", cp, h, s, 500, folder.Dir()), unreadable);
  std::ofstream(path, std::ios::binary) << "ab";  // shorter than its trailer
  EXPECT_EQ(JanafLookup("TESTGAS", cp, h, s, 500, folder.Dir()), unreadable);
  WriteDataFile(path, TestSpecies, "x", 100000);  // offset past the end
  EXPECT_EQ(JanafLookup("TESTGAS", cp, h, s, 500, folder.Dir()), unreadable);
  WriteDataFile(path, TestSpecies, "x", -5);  // offset before the file
  EXPECT_EQ(JanafLookup("TESTGAS", cp, h, s, 500, folder.Dir()), unreadable);
  WriteDataFile(path, TestSpecies, "x", 0, 20);  // the last record cut short
  EXPECT_NE(JanafLookup("TESTGAS", cp, h, s, 500, folder.Dir()), "");
  EXPECT_EQ(cp, -999);
  // The record before the damage is still found.
  EXPECT_EQ(JanafLookup("ALPHA", cp, h, s, 500, folder.Dir()), "");
}

// The procedure's protocol: chains of nodes, the substance in the buffer.
struct TNode {
  double Value;
  TNode* Next;
};

class JanafCall : public JanafFile {
 protected:
  TNode In[2]{{0, nullptr}, {0, nullptr}};
  TNode Out[3]{{-999, &Out[1]}, {-999, &Out[2]}, {-999, nullptr}};
  char Msg[kov::JanafMessageSize]{};
  std::string savedDir_;
  // The procedure reads the data file of the current folder.
  void SetUp() override {
    JanafFile::SetUp();
    char buf[4096];
    ASSERT_TRUE(::getcwd(buf, sizeof buf));
    savedDir_ = buf;
    ASSERT_EQ(::chdir(Folder.Path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(savedDir_.c_str()), 0); }
  void Call(const char* text, double T, int mode = 1) {
    std::strncpy(Msg, text, sizeof Msg - 1);
    In[0].Value = T;
    Janaf(Msg, mode, In, Out);
  }
};

TEST_F(JanafCall, ReturnsCpHAndSInTheOutputs) {
  Call("testgas", 500);
  EXPECT_STREQ(Msg, "");
  EXPECT_DOUBLE_EQ(Out[0].Value, 3 * 8.314);
  EXPECT_DOUBLE_EQ(Out[1].Value, 3 * 8.314 * 500);
  EXPECT_DOUBLE_EQ(Out[2].Value, 8.314 * (3 * std::log(500.0) + 1));
}

TEST_F(JanafCall, ModeMinusOneGivesTheTemplateOnly) {
  Call("testgas", 500, -1);
  EXPECT_STREQ(Msg, "CALL JANAF('Substance',T:CP,H,S)");
  EXPECT_EQ(Out[0].Value, -999);
}

TEST_F(JanafCall, WrongShapesAndFailuresComeBackAsText) {
  In[0].Next = &In[1];
  Call("testgas", 500);
  EXPECT_STREQ(Msg, "Wrong number of inputs for JANAF.");
  In[0].Next = nullptr;
  std::strcpy(Msg, "testgas");
  Janaf(Msg, 1, nullptr, Out);
  EXPECT_STREQ(Msg, "Wrong number of inputs for JANAF.");
  Out[1].Next = nullptr;
  Call("testgas", 500);
  EXPECT_STREQ(Msg, "Wrong number of outputs for JANAF.");
  Out[1].Next = &Out[2];
  Call("nothing", 500);
  EXPECT_STREQ(Msg, "NOTHING was not found in the database.");
  EXPECT_EQ(Out[0].Value, -999);
  EXPECT_EQ(Out[2].Value, -999);
  ASSERT_EQ(::remove("JANAF.DLP"), 0);
  Call("testgas", 500);
  EXPECT_STREQ(Msg, "JANAF.DLP was not found or unreadable. ");
  EXPECT_EQ(Out[1].Value, -999);
}

// A buffer filled to the last byte without a terminator is read safely.
TEST_F(JanafCall, UnterminatedBufferIsCutAtItsSize) {
  std::memset(Msg, 'A', sizeof Msg);
  In[0].Value = 500;
  Janaf(Msg, 1, In, Out);
  EXPECT_EQ(std::string(Msg), (std::string(255, 'A') + " was not found in the database.").substr(0, 255));
}

}  // namespace
