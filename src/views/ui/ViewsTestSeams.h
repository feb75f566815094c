// The test seams of the equation, solution and report windows and Variable
// Information (see core/ui/TestSeams.h): each member is empty in the program,
// which then does the real thing; a test sets one to answer in the person's
// place, and ResetEngineState empties them all.
#pragma once

#include <functional>
#include <string>

#include <QString>

class QPrinter;
class QWidget;

namespace kov {

class TPrintSelectDlg;

struct TViewsTestSeams {
  // The modal run of the Make LaTeX dialog's list of items to put in the
  // report: what exec() would return.
  std::function<int(TPrintSelectDlg&)> ExecLatexSelectList;
  // Make LaTeX's chooser of the report's file name (empty when cancelled).
  std::function<QString(QWidget* parent)> ChooseLatexFile;
  // Variable Information's units chooser (the chosen units, empty when
  // cancelled), its file chooser (empty when cancelled) and its printer
  // (false when cancelled).
  std::function<std::string(QWidget* parent)> ChooseVarInfoUnits;
  std::function<QString(QWidget* parent)> ChooseVarInfoFile;
  std::function<bool(QWidget* parent, QPrinter& printer)> ChooseVarInfoPrinter;
};

TViewsTestSeams& ViewsTestSeams();

}  // namespace kov
