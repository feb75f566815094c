// The units the property tests state their values in: SI with kelvin, kPa
// and kJ on a mass basis, with property calls converting to them. Published
// tables of states are in these units, so a test compares with them directly.
#pragma once

#include <gtest/gtest.h>

#include "core/RunState.h"
#include "core/Settings.h"

namespace kov {

inline void UseKelvinKpaKjUnits() {
  Settings.UnitSystem.System = 0;
  Settings.UnitSystem.TempScale = 1;
  Settings.UnitSystem.PressureUnit = 0;
  Settings.UnitSystem.EnergyUnit = 1;
  Settings.UnitSystem.Basis = 0;
  Settings.PropertyUnitConversion = 1;
}

// Each test runs in those units with no pending error, and the units in
// force before it are given back after it, so a test that changes a unit
// leaves nothing behind for the next one.
class KelvinKpaKjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUnits_ = Settings.UnitSystem;
    savedConversion_ = Settings.PropertyUnitConversion;
    UseKelvinKpaKjUnits();
    kov::Run.ErrorCode = 0;
  }
  void TearDown() override {
    Settings.UnitSystem = savedUnits_;
    Settings.PropertyUnitConversion = savedConversion_;
    kov::Run.ErrorCode = 0;
  }

 private:
  TUnitSystem savedUnits_;
  decltype(Settings.PropertyUnitConversion) savedConversion_{};
};

}  // namespace kov
