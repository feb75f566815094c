// Printing the equations text into the running print job, apart from the
// window so that a run without windows (the painter module a batch run
// loads) prints it as File > Print does: tab stops scaled to the printer,
// comments in their printed style and colour, directives in teal, long
// lines wrapped at break characters and cut after 2,048 characters.
#pragma once

#include <QFont>

#include <array>
#include <string>
#include <vector>

#include "views/EquationLayout.h"

namespace kov {

// Prints Text from the job's current line on. EditorTabs are the editor's
// tab stops in pixels of a screen of ScreenPixelsPerInch.
void PrintEquationsText(const std::string& text, const std::array<int, 15>& editorTabs, int screenPixelsPerInch);

// Puts laid-out pieces into the running job in Fonts[1..3]: each layout line
// is one print line, reached through AdvancePrintLine, so the job breaks the
// pages. Lines up to LastLine are counted even when empty.
void PlayPrintPieces(const std::vector<TPrintPiece>& pieces, int lastLine, const std::array<QFont, 4>& fonts);

// The editor's tab stops as the preferences set them, for a text that no
// window shows.
std::array<int, 15> PreferredEditorTabs();

}  // namespace kov
