// What the open document carries beyond the problem records: its file name
// and version, the settings that travel inside the equations text, the
// sections kept byte for byte until their windows exist (plots, diagram,
// diagram objects), and what the windows need to re-open after a read.
// A member of the workspace: the workspace reset empties it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/RichText.h"

namespace kov {

// The child windows to show after a document was read, in order, and the
// decisions around them (computed by the engine, applied by the windows).
struct TWindowReopenPlan {
  bool CloseAll = false;          // close the twelve child windows first
  std::vector<int32_t> ShowTags;  // Tags 1..12 to show and bring to front, in this order
  bool ShowEquations = false;     // show the equations window at the end
  bool CloseEquations = false;    // distributable program: equations window closed
  bool CloseFormatted = false;    // distributable program: formatted equations closed
  bool ShowDiagram = false;       // distributable program: diagram shown on top
  bool ActivateReport = false;    // report window shown, brought to front, active
  bool Maximise = false;          // maximise the first visible child
  bool Cascade = false;           // cascade the children
  int32_t ActiveWindow = 0;       // the active window number after the step
};

struct TDocumentData {
  // Full file name of the open document; empty when it has no name.
  std::string FileName;
  // The document's folder, absolute, fixed when it was read or saved (see
  // NoteDocumentFolder): the files it names are looked for there first,
  // wherever the process's current folder has moved since.
  std::string Folder;
  // The name shown in captions: the file name without folder and ".KOV".
  std::string Title;
  // Version number of the file last read (+0.0001), and its version text.
  Extended FileVersion = 0;
  std::string FileVersionText;
  // The header of the file read carried a mode letter.
  bool HasModeLetter = true;
  // The header of the file read asked for landscape printing.
  bool Landscape = false;
  // A write of the save in progress (or the last save) failed.
  bool WriteFailed = false;
  // The last read stopped early: what follows the failing section is missing.
  bool ReadIncomplete = false;

  // ---- Settings carried inside the equations text
  std::vector<std::string> NoUnitCheckList;
  bool Protected = false;
  std::string ProtectPassword;  // its salted hash as text (PasswordHashText)

  // ---- The equations text's styles: the rich form of the text as read, kept
  // so that a save writes the same highlighting back. They apply only while
  // the editor holds exactly their plain text.
  bool HasStyles = false;
  TRichText EquationStyles;

  // ---- Sections kept byte for byte (written back unchanged by a save)
  std::vector<uint8_t> DiagramSection;
  std::vector<uint8_t> DiagramObjectsSection;
  // The report window's rich text (the report record of the diagram objects
  // section): as read, and as the report window stores it before a save.
  std::string ReportText;
  // The layout the kept sections were read in (their bytes are written back
  // only into a file of the same layout; otherwise empty sections are written).
  bool KeptSectionsLegacy = false;
  Extended KeptSectionsVersion = 0;

  // ---- What the windows do after a read (the open order, the active window
  // and its maximised flag come from the window layout, Workspace.WindowLayout)
  TWindowReopenPlan ReopenPlan;
};

}  // namespace kov
