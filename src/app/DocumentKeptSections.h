// The diagram and diagram-objects sections of a document, kept byte for byte
// while their windows have no model in the engine (the plots have one, see
// plot/PlotDocument.h): the reader walks each section by the counts and
// lengths its records give (so that it knows
// where the next section starts) and keeps its bytes; the writer writes them
// back unchanged, or an empty section when there is nothing to keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BinaryIO.h"
#include "core/Globals.h"

namespace kov {

// Each walker moves R over one section of a file of that version (Legacy:
// a file written in the legacy layout, header version 5.182) and returns
// false when the section is cut short or its counts are impossible.
bool WalkDiagramSection(TByteReader& R, Extended Version);
bool WalkDiagramObjectsSection(TByteReader& R, Extended Version);
// The report window's text held by the report record of a diagram objects
// section of a file of that version; false (Text empty) when the section
// has no report record or cannot be walked.
bool ReportTextOfSection(const std::vector<uint8_t>& Section, Extended Version, std::string& Text);

// The sections of a workspace without diagram or report text.
void WriteEmptyDiagramSection(TByteWriter& W);
void WriteEmptyDiagramObjectsSection(TByteWriter& W, bool Legacy);

// The diagram's sections written from the workspace's diagram model
// (diagram/DiagramDocument.h) in the layout being written.
void WriteKeptDiagramSection(TByteWriter& W, bool Legacy);
void WriteKeptDiagramObjectsSection(TByteWriter& W, bool Legacy);

// What of the diagram the writer of that layout (Legacy: the legacy layout)
// cannot write and leaves out: "diagram", "diagram drawings", joined by
// " and "; empty when nothing is lost.
std::string KeptSectionsLeftOut(bool Legacy);

// The version from which kept bytes are in the layout the current writer
// writes (older files are upgraded record by record by their windows).
constexpr Extended KeptLayoutVersion = 7.809L;

}  // namespace kov
