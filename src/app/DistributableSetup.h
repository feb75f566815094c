// What the set-up dialog of a distributable program and the password dialog
// decide, without their windows: committing and showing a slot, the reorder
// list, the dialog's opening values, filling slots from chosen files, and the
// password entry's phases.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DistributableInfo.h"

namespace kov {

// The boxes of the "File Information" page for one slot.
struct TSlotBoxes {
  std::string FileName;   // FN1
  std::string HelpFile;   // FH1
  std::string MenuText;   // MN1
  std::array<bool, 13> Flags{};  // CB1..CB13
  bool FlagsEnabled6 = true;     // CB6 is enabled only while CB5 is checked
};

// GetFileInfo: commits the boxes into slot I. An empty name empties the slot
// (default flags, offset kept); "-" or a file that exists is stored with the
// help file in its relative form, the menu text trimmed on the left and the
// flags; any other name leaves the slot as it was. True when committed.
bool CommitSlot(TDistributableInfo& d, int i, const TSlotBoxes& boxes);
// SetFileInfo: the boxes for slot I (defaults when its name is empty; CB6
// cleared and disabled while CB5 is clear).
TSlotBoxes ShowSlot(const TDistributableInfo& d, int i);

// The menu text offered for a document: its bare name cut before the first
// ".KOV" of its upper case.
std::string MenuTextForDocument(const std::string& fileName);

// The values the dialog opens with for the current document D, named as
// the file system names it; the values are the program's text.
struct TSetupOpening {
  std::string ExeName;     // D's folder, its name up to the first ".", ".EXE"
  std::string FileName;    // D with the extension ".KOV"
  std::string MenuText;
  bool CompressedWarning = false;  // D is a ".KOZ" (message 691)
};
TSetupOpening SetupOpening(const std::string& documentName);

// One line of the "View and Reorder Files" list.
struct TReorderLine {
  std::string Text;
  int Slot = 0;
};
// The slots with a menu text, or separators ("-"), in slot order; with
// FileNames the lines show the file names (separators stay "-").
std::vector<TReorderLine> ReorderLines(const TDistributableInfo& d, bool fileNames);
// doReorder: slot k takes the names, help file and flags of the k-th line's
// slot (from a snapshot); the slots after the last line are cleared.
void ApplyReorder(TDistributableInfo& d, const std::vector<int>& slotOfLine);

// Browse for the file-name box: the chosen files fill slots from Shown on,
// each with the flags the boxes offer; a choice past slot 100 lands in slot
// 100. Returns the slot to show afterwards (Shown).
int FillSlotsFromFiles(TDistributableInfo& d, int shown, const std::vector<std::string>& files,
                       const TSlotBoxes& offered);

// ---- Password dialog ---------------------------------------------------------
// A password may not hold a blank or "}" (message 731).
bool PasswordAllowed(const std::string& text);
class TPasswordEntry {
 public:
  enum TOutcome { Refused, SecondEntry, Differ, Accepted };
  explicit TPasswordEntry(bool confirmMode = false) : confirmMode_(confirmMode) {}
  // The OK button with the edit's text (cut to 30 characters): Refused shows
  // 731 and returns to the first entry, SecondEntry asks for it again,
  // Differ shows 734 and starts over, Accepted closes with OK.
  TOutcome Submit(const std::string& text);
  std::string Caption() const;
  // The caption of the first entry (true) or of the confirmation (false).
  static std::string CaptionOf(bool firstPhase);
  bool FirstPhase() const { return firstPhase_; }

 private:
  bool confirmMode_;
  bool firstPhase_ = true;
  std::string firstEntry_;
};
constexpr int MaxPasswordLength = 30;

}  // namespace kov
