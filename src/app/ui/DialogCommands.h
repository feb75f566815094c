// The main frame's commands that open the shared dialogs: Constants, Unit
// Conversion Info, Find, Replace and the warnings window. The frame calls
// ConnectUnitAndSearchCommands once its menu actions exist; each action is
// found by its object name.
#pragma once

#include <memory>

class QWidget;

namespace kov {

class TEquationForm;
class TSearchTarget;

// Find and Replace keep one target each: Find searches the window that was
// active when the command was given; Replace always works on the equations.
std::unique_ptr<TSearchTarget>& FindTarget();
std::unique_ptr<TSearchTarget>& ReplaceTarget();

// The equations window as a search target: the window's own Find and
// Replace do the work (its protection, its undo, its positions).
std::unique_ptr<TSearchTarget> EquationsSearchTarget(TEquationForm* form);

void ConnectUnitAndSearchCommands(QWidget& frame);

// The text editor that Find and Replace act on: the editor inside the
// frame's active child window (nullptr when it has none).
QWidget* ActiveTextEditor(QWidget& frame);

}  // namespace kov
