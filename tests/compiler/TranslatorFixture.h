// A fresh main problem and translator state for each test, and the two
// helpers every translation test uses: compile one statement, and write the
// expected code words as text.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "compiler/Statements.h"
#include "compiler/Translate.h"
#include "compiler/VarTable.h"
#include "core/Globals.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/WorkspaceState.h"

namespace kovtest {

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::ResetEngineState();
    kov::Compilation.CompilePass = 0;  // statements are translated outside a compile pass
  }
  void TearDown() override {
    kov::Workspace.CurrentEquation = nullptr;
    kov::Run.ErrorCode = 0;
  }

  // Compiles one statement and returns its record (the last of the chain).
  kov::TEquationRec* Compile(const std::string& statement) {
    std::string text = statement;
    kov::TranslateEquation(text, 0, static_cast<int>(statement.size()), 1, false);
    return kov::Workspace.CurrentEquation;
  }

  // Expected code as tokens: numbers stand for themselves; a name stands for
  // that variable's number.
  std::vector<int32_t> Expect(const std::string& words) {
    std::vector<int32_t> out;
    std::istringstream in(words);
    std::string tok;
    while (in >> tok) {
      if ((tok[0] >= '0' && tok[0] <= '9') || tok[0] == '-') out.push_back(std::stoi(tok));
      else out.push_back(kov::FindVarIndex(tok));
    }
    return out;
  }
};

}  // namespace kovtest
