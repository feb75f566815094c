// Hand-built problems for the solver tests: variables, unknowns and equations
// written as postfix programs ("x 2 * y =") without the translator, so that
// the solver is tested on exactly the code it is given.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "core/CodeWords.h"
#include "app/SolveCommand.h"
#include "core/RunState.h"
#include "core/Warnings.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Numbers.h"
#include "app/Workspace.h"
#include "core/Records.h"
#include "core/Services.h"
#include "core/UserInterface.h"
#include "core/WorkspaceState.h"
#include "solver/Blocking.h"
#include "solver/Evaluate.h"
#include "solver/Newton.h"
#include "solver/SingleEquation.h"
#include "solver/SolveDriver.h"
#include "solver/SolveState.h"

namespace kovtest {

using kov::Extended;

class SolverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    kov::ResetEngineState();
    kov::Solving.SolveStartTime = kov::UI().TickCount();  // the time limit counts from here
    kov::SeedSolverRandom(12345);
    P = kov::Workspace.MainProblem;
    P->Model.Active = 1;
  }
  void TearDown() override { kov::Run.ErrorCode = 0; }

  // A variable with a value; unknown variables also take a column.
  int Var(const std::string& name, Extended value, bool unknown = true, Extended guess = 1,
          Extended lower = -kov::InfinityValue, Extended upper = kov::InfinityValue) {
    auto* v = new kov::TVariableRec;
    v->Name = name;
    v->Key = name;
    v->Value = value;
    v->Guess = guess;
    v->Lower = lower;
    v->Upper = upper;
    const int n = ++P->Model.VariableCount;
    if (static_cast<int>(P->Model.Variables.size()) <= n) P->Model.Variables.resize(n + 1);
    P->Model.Variables[n].reset(v);
    names_[name] = n;
    if (unknown) {
      const int u = ++P->Work.UnknownCount;
      if (static_cast<int>(P->Work.UnknownList.size()) <= u) P->Work.UnknownList.resize(u + 1, 0);
      P->Work.UnknownList[u] = static_cast<int16_t>(n);
      v->FirstUse = static_cast<int16_t>(u);
    } else {
      v->FirstUse = -1;
    }
    return n;
  }
  kov::TVariableRec* V(const std::string& name) { return P->Model.Variables[names_.at(name)].get(); }
  int Index(const std::string& name) { return names_.at(name); }

  // Compiles a postfix program: numbers are constants, names are variables,
  // + - * / ^ = are operators, "neg" is the unary minus, "#n" an explicit code word.
  void Assemble(kov::TEquationRec* e, const std::string& program) {
    std::istringstream in(program);
    std::string t;
    while (in >> t) {
      if (t == "+") e->Code.push_back(kov::opPlus);
      else if (t == "-") e->Code.push_back(kov::opMinus);
      else if (t == "*") e->Code.push_back(kov::opTimes);
      else if (t == "/") e->Code.push_back(kov::opDivide);
      else if (t == "^") e->Code.push_back(kov::opPower);
      else if (t == "=") e->Code.push_back(kov::opEquals);
      else if (t == "neg") e->Code.push_back(kov::opNegate);
      else if (t[0] == '#') e->Code.push_back(std::atoi(t.c_str() + 1));
      else if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.') {
        e->Constants.push_back(std::strtold(t.c_str(), nullptr));
        e->Code.push_back(kov::cwConstant);
      } else {
        e->Code.push_back(kov::cwVariable);
        e->Code.push_back(names_.at(t));
      }
    }
  }
  // An equation of the problem (appended to its chain, counted as to be solved).
  kov::TEquationRec* Eq(const std::string& program) {
    auto* e = P->Model.Equations.Add(std::make_unique<kov::TEquationRec>());
    e->Text = program;
    e->LineNumber = ++lines_;
    Assemble(e, program);
    if (!P->Model.EquationList) P->Model.EquationList = e;
    else last_->Next = e;
    last_ = e;
    ++P->Model.EquationsToSolve;
    return e;
  }
  // An equation record outside the problem's chain (for the evaluator alone).
  kov::TEquationRec* Detached(const std::string& program) {
    detached_.emplace_back(new kov::TEquationRec);
    detached_.back()->Text = program;
    Assemble(detached_.back().get(), program);
    return detached_.back().get();
  }

  kov::TProblemRec* P = nullptr;

 private:
  std::map<std::string, int> names_;
  kov::TEquationRec* last_ = nullptr;
  int lines_ = 0;
  std::vector<std::unique_ptr<kov::TEquationRec>> detached_;
};

}  // namespace kovtest
