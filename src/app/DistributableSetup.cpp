#include "app/DistributableSetup.h"

#include <algorithm>
#include <cctype>

#include "core/TextUtil.h"

namespace kov {

namespace {

std::string TrimLeft(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  return s.substr(a);
}


}  // namespace

bool CommitSlot(TDistributableInfo& d, int i, const TSlotBoxes& boxes) {
  TDistributableSlot& s = d.Slot(i);
  const std::string name = TrimLeft(boxes.FileName);
  if (name.empty()) {
    s.FileName.clear();
    s.MenuText.clear();
    s.HelpFile.clear();
    SetDefaultFlags(s);
    return true;
  }
  // The box holds the program's text; the file is looked for by the file
  // system's name.
  if (name != "-" && !FileExistsOnPath(TextFileName(name))) return false;
  s.FileName = name;
  s.HelpFile = RelativeHelpFileName(boxes.HelpFile);
  s.MenuText = TrimLeft(boxes.MenuText);
  for (int cb = 1; cb <= 13; ++cb) s.SetFlag(cb, boxes.Flags[static_cast<size_t>(cb - 1)]);
  if (!s.Flag(dfMaximize)) s.SetFlag(dfFitDiagram, false);
  return true;
}

TSlotBoxes ShowSlot(const TDistributableInfo& d, int i) {
  const TDistributableSlot& s = d.Slot(i);
  TSlotBoxes b;
  b.FileName = s.FileName;
  b.HelpFile = s.HelpFile;
  b.MenuText = s.MenuText;
  TDistributableSlot defaults;
  SetDefaultFlags(defaults);
  const TDistributableSlot& flags = TrimLeft(s.FileName).empty() ? defaults : s;
  for (int cb = 1; cb <= 13; ++cb) b.Flags[static_cast<size_t>(cb - 1)] = flags.Flag(cb);
  b.FlagsEnabled6 = b.Flags[dfMaximize - 1];
  if (!b.FlagsEnabled6) b.Flags[dfFitDiagram - 1] = false;
  return b;
}

std::string MenuTextForDocument(const std::string& fileName) {
  const std::string bare = BareFileName(fileName);
  const size_t kov = UpperAscii(bare).find(".KOV");
  return kov == std::string::npos ? bare : bare.substr(0, kov);
}

TSetupOpening SetupOpening(const std::string& fileSystemName) {
  // The document's name is the file system's (UTF-8); the dialog's boxes
  // hold the program's text like every name typed or browsed there, and a
  // UTF-8 name shown as such gave two signs for each accented letter, and
  // so they went into the packaged program's menu.
  const std::string documentName = FileNameText(fileSystemName);
  TSetupOpening o;
  const size_t sep = documentName.find_last_of('/');
  const std::string folder = sep == std::string::npos ? std::string() : documentName.substr(0, sep + 1);
  const std::string bare = BareFileName(documentName);
  o.ExeName = folder + bare.substr(0, bare.find('.')) + ".EXE";
  const size_t dot = bare.find_last_of('.');
  o.CompressedWarning = dot != std::string::npos && UpperAscii(bare.substr(dot)) == ".KOZ";
  // A document that already is a .KOV file in any case keeps its own name:
  // on a file system that minds case, PUMP.KOV would not find pump.kov, and
  // the slot of the document being packaged would stay empty.
  const std::string ext = dot == std::string::npos ? std::string() : bare.substr(dot);
  o.FileName = folder + (dot == std::string::npos ? bare : bare.substr(0, dot)) +
               (UpperAscii(ext) == ".KOV" ? ext : std::string(".KOV"));
  o.MenuText = MenuTextForDocument(documentName);
  return o;
}

std::vector<TReorderLine> ReorderLines(const TDistributableInfo& d, bool fileNames) {
  std::vector<TReorderLine> lines;
  for (int i = 1; i <= DistributableSlotCount; ++i) {
    const TDistributableSlot& s = d.Slot(i);
    // A line exists for a slot with a menu text or a separator.
    const std::string shown = s.FileName == "-" ? "-" : s.MenuText;
    if (shown.empty()) continue;
    lines.push_back({s.FileName == "-" ? "-" : fileNames ? s.FileName : s.MenuText, i});
  }
  return lines;
}

void ApplyReorder(TDistributableInfo& d, const std::vector<int>& slotOfLine) {
  const TDistributableInfo snapshot = d;
  int k = 1;
  for (int from : slotOfLine) {
    if (k > DistributableSlotCount || from < 1 || from > DistributableSlotCount) break;
    TDistributableSlot& to = d.Slot(k++);
    const TDistributableSlot& src = snapshot.Slot(from);
    to.FileName = src.FileName;
    to.HelpFile = src.HelpFile;
    to.MenuText = src.MenuText;
    to.Flags = src.Flags;
  }
  for (; k <= DistributableSlotCount; ++k) ClearFileInfo(d.Slot(k));
}

int FillSlotsFromFiles(TDistributableInfo& d, int shown, const std::vector<std::string>& files,
                       const TSlotBoxes& offered) {
  int slot = shown;
  bool first = true;
  for (const std::string& f : files) {
    // The first file takes the boxes as shown; each later one the boxes of
    // the slot it goes to.
    TSlotBoxes b = first ? offered : ShowSlot(d, slot);
    first = false;
    b.FileName = f;
    b.MenuText = MenuTextForDocument(f);
    CommitSlot(d, slot, b);
    slot = std::min(slot + 1, DistributableSlotCount);
  }
  return shown;
}

bool PasswordAllowed(const std::string& text) {
  return text.find(' ') == std::string::npos && text.find('}') == std::string::npos;
}

TPasswordEntry::TOutcome TPasswordEntry::Submit(const std::string& typed) {
  const std::string t = typed.substr(0, MaxPasswordLength);
  if (!PasswordAllowed(t)) {
    firstPhase_ = true;
    return Refused;
  }
  if (!confirmMode_) return Accepted;
  if (firstPhase_) {
    firstPhase_ = false;
    firstEntry_ = t;
    return SecondEntry;
  }
  if (t != firstEntry_) {
    firstPhase_ = true;
    return Differ;
  }
  return Accepted;
}

std::string TPasswordEntry::CaptionOf(bool firstPhase) {
  return firstPhase ? "Enter Password (case-sensitive)" : "Re-enter Password for confirmation";
}

std::string TPasswordEntry::Caption() const { return CaptionOf(firstPhase_); }

}  // namespace kov
