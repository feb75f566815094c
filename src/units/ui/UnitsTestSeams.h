// The test seams of the units and constants dialogs (see core/ui/TestSeams.h):
// each member is empty in the program, which then does the real thing; a test
// sets one to answer in the person's place, and ResetEngineState empties them
// all.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace kov {

struct TConstantRec;

struct TUnitsTestSeams {
  // The New Constant dialog; true on OK with the constant filled in.
  std::function<bool(QWidget* parent, TConstantRec& constant)> AskNewConstant;
  // A unit designation typed by the person; true on OK.
  std::function<bool(QWidget* parent, std::string& text)> AskUnitDesignation;
  // The unit designation file choosers: the chosen name, empty when
  // cancelled.
  std::function<std::string(QWidget* parent, const std::string& startFile)> AskUnitsOpenFile;
  std::function<std::string(QWidget* parent, const std::string& startFile)> AskUnitsSaveFile;
  // What the machine would say: the program folder is the program's own
  // folder (true unless set).
  std::function<bool()> ProgramDirIsExeDir;
};

TUnitsTestSeams& UnitsTestSeams();

}  // namespace kov
