// The Preferences dialog: ten pages (unit system, stop criteria, integration,
// options, display, equations, printer, plots, complex algebra, folders)
// over the settings in force. What it decides is app/PreferencesEdit.h; the
// dialog moves the fields to and from its controls.
#pragma once

#include <QString>

#include "app/PreferencesEdit.h"
#include "core/ui/DialogForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace kov {

class TPreferencesDlg : public TDlgForm {
  Q_OBJECT

 public:
  // Page: the page shown first (0 Unit System, 1 Stop Crit, 3 Options ...).
  explicit TPreferencesDlg(int page = 3, QWidget* parent = nullptr);
  ~TPreferencesDlg() override;

  // Fills every control from the settings in force.
  void FormActivate();
  // Applies every page; a refused field keeps the dialog open with the field
  // focused. WithFolders: a real click (Store applies without the folders
  // step).
  void OKBtnClick(bool withFolders = true);
  void CancelBtnClick();
  // Store and Load with a file name already chosen (the buttons ask for it).
  void StoreTo(const QString& fileName);
  bool LoadFrom(const QString& fileName);

  // The field the last commit refused first (nullptr when none).
  QWidget* RefusedField() const { return refusedField_; }
  bool PreferencesLoaded() const { return preferencesLoaded_; }
  // A commit asked the radians question; the answer given (for the caller).
  // The question itself goes through the message routine.

  QTabWidget* Pages() const { return pages_; }

 protected:
  void reject() override;

 private:
  void BuildUnitSystemPage();
  void BuildStopCritPage();
  void BuildIntegrationPage();
  void BuildOptionsPage();
  void BuildDisplayPage();
  void BuildEquationsPage();
  void BuildPrinterPage();
  void BuildPlotsPage();
  void BuildComplexPage();
  void BuildDirectoriesPage();
  void FixSIEngControls();
  void FillUnitSystem();
  TPreferencesFields ReadFields() const;
  void StoreClick();
  void LoadButtonClick();
  QWidget* FieldWidget(TPreferencesField field) const;
  void MarkRefused(QWidget* field, int page);

  TPreferencesSnapshot snapshot_;
  int pixelsPerInch_ = 96;
  bool preferencesLoaded_ = false;
  bool restoring_ = false;
  bool filling_ = false;
  QWidget* refusedField_ = nullptr;

  QTabWidget* pages_ = nullptr;
  QPushButton *loadBtn_ = nullptr, *storeBtn_ = nullptr, *okBtn_ = nullptr, *cancelBtn_ = nullptr;
  // Unit System
  QRadioButton *siButton_ = nullptr, *engButton_ = nullptr, *massButton_ = nullptr,
               *molarButton_ = nullptr, *cfButton_ = nullptr, *krButton_ = nullptr,
               *degButton_ = nullptr, *radButton_ = nullptr, *jouleButton_ = nullptr,
               *kjButton_ = nullptr;
  QRadioButton* pressureButtons_[4] = {};
  QWidget* energyGroup_ = nullptr;
  // Stop Crit
  QLineEdit *iters_ = nullptr, *relResid_ = nullptr, *chgVars_ = nullptr, *elapsed_ = nullptr;
  QSpinBox* conditionNumber_ = nullptr;
  // Integration
  QRadioButton *fixedRB_ = nullptr, *variableRB_ = nullptr;
  QSpinBox *fixedEdit_ = nullptr, *minEdit_ = nullptr, *maxEdit_ = nullptr, *intervalEdit_ = nullptr;
  QLineEdit *halveEdit_ = nullptr, *doubleEdit_ = nullptr;
  QCheckBox* richardson_ = nullptr;
  QWidget* variableGroup_ = nullptr;
  // Options
  QCheckBox *autosave_ = nullptr, *allowEqual_ = nullptr, *hideSolution_ = nullptr,
            *arraysWindow_ = nullptr, *sumRow_ = nullptr, *warnings_ = nullptr,
            *checkUnits_ = nullptr, *autoSetUnits_ = nullptr, *convergence_ = nullptr,
            *recentFiles_ = nullptr, *speedbar_ = nullptr, *updateCheck_ = nullptr;
  QSpinBox* minutes_ = nullptr;
  // Display and Equations
  QComboBox *screenFont_ = nullptr, *screenSize_ = nullptr, *funcNames_ = nullptr,
            *keywords_ = nullptr, *commentColour1_ = nullptr, *commentColour2_ = nullptr,
            *commentStyle1_ = nullptr, *commentStyle2_ = nullptr, *enteredColour_ = nullptr,
            *calculatedColour_ = nullptr, *enteredStyle_ = nullptr, *calculatedStyle_ = nullptr,
            *keyVarColour_ = nullptr, *keyVarStyle_ = nullptr;
  QCheckBox *subscripts_ = nullptr, *thousands_ = nullptr, *uniformCase_ = nullptr,
            *wordWrap_ = nullptr, *lineBreaks_ = nullptr;
  QLineEdit* tabStops_ = nullptr;
  QPushButton* tabUnits_ = nullptr;
  int tabUnitsValue_ = 2;
  // Printer
  QComboBox *printFont_ = nullptr, *printSize_ = nullptr, *printSpacing_ = nullptr,
            *printComment1_ = nullptr, *printComment2_ = nullptr, *printEntered_ = nullptr,
            *printCalculated_ = nullptr;
  QCheckBox* printIndent_ = nullptr;
  // Plots
  QLineEdit *plotWidth_ = nullptr, *plotHeight_ = nullptr;
  QPushButton* plotUnits_ = nullptr;
  int plotUnitsValue_ = 2, plotWidthPx_ = 535, plotHeightPx_ = 356;
  QComboBox *plotFont_ = nullptr, *gridColour_ = nullptr, *copyAs_ = nullptr;
  QSpinBox *plotFontSize_ = nullptr, *majorTicks_ = nullptr, *minorTicks_ = nullptr,
           *resolution_ = nullptr;
  QCheckBox *bold_ = nullptr, *italic_ = nullptr, *showGrid_ = nullptr, *copyColour_ = nullptr;
  QRadioButton *borderThin_ = nullptr, *borderThick_ = nullptr;
  // Complex
  QCheckBox* doComplex_ = nullptr;
  QRadioButton *iButton_ = nullptr, *jButton_ = nullptr;
  QLabel* complexMemo_ = nullptr;
  // Directories
  QLineEdit* folders_[4] = {};
};

}  // namespace kov
