// Value fields of the report window: live references to variables of the
// main program inside the report's rich text. A field is a hidden start
// marker "##0<kind>_<variable>_", the visible text and a hidden end marker
// "##99". This computes the visible text with its sub- and superscript and
// Greek runs, whether a field needs re-formatting, and the hover text.
#pragma once

#include <string>
#include <vector>

#include "core/Numbers.h"

namespace kov {

// Field kinds (the Name, Value and Units boxes of Insert Variable).
enum TReportFieldKind : int {
  rfValue = 1, rfValueUnits = 2, rfNameValueUnits = 3, rfUnits = 4, rfName = 5, rfNameValue = 6,
};

constexpr char RunMarker = '\x01';     // begins a sub- or superscript run
constexpr char SymbolMarker = '\x02';  // the next character is a Greek letter
constexpr char RunEndMarker = '\x03';  // ends the open sub- or superscript run
constexpr int MaxReportRuns = 20;

enum class TReportRunKind { Subscript = 1, Superscript = 2, Symbol = 3 };
struct TReportRun {
  TReportRunKind Kind;
  int Start;   // 0-based in the visible text
  int Length;
  bool operator==(const TReportRun&) const = default;
};

// What a field shows: the text without markers and its styled runs.
struct TReportFieldText {
  std::string Text;
  std::vector<TReportRun> Runs;
};

// The variable a field shows, as the report needs it.
struct TReportVariable {
  std::string Name;
  Extended Value = 0;
  std::string Units;
  TDisplayFormat Format;
  int FirstUse = 0;  // 0: not part of the compiled problem
};

// The field text with its marker characters (FormatVarForReport).
std::string FormatVarForReport(int kind, const TReportVariable& v);
// Turns "_" and "^" runs into marker characters (the marked-up form), at
// most MaxReportRuns runs.
std::string MarkUpRuns(const std::string& text);
// Removes the marker characters and reports the runs they stood for.
TReportFieldText ResolveMarkers(const std::string& marked);
// Both steps: what the field shows.
TReportFieldText ReportFieldText(int kind, const TReportVariable& v);

// The start marker of a field ("##0", kind, "_", variable, "_").
std::string FieldStartMarker(int kind, int varIndex);
constexpr const char* FieldEndMarker = "##99";
// Reads kind and variable number from a text beginning with a start marker;
// false when it does not parse.
bool ParseFieldStart(const std::string& text, int& kind, int& varIndex);

// The record a report keeps per variable with a field: what it showed last.
struct TValueFieldRec {
  int VarIndex = 0;
  std::string Name;
  Extended Value = -9999;
  std::string Units = "aaa";
  TDisplayFormat Format;
  int FirstUse = -999;
  int FieldStart = 0;
  int FieldEnd = 0;
};

// Stored A against current B (-9999 for B means "no value": not different).
bool ValueDiffers(Extended a, Extended b);
// Whether a field of Kind showing Rec must be re-formatted for V.
bool FieldChanged(int kind, const TValueFieldRec& rec, const TReportVariable& v);
// Remembers what the field now shows.
void RefreshFieldRec(TValueFieldRec& rec, const TReportVariable& v);
// The status text for a field under the caret: " name = value [units]".
std::string FieldHoverText(const TReportVariable& v);

}  // namespace kov

namespace kov {
// A report text without its field markers: "##9..." end markers (four
// characters) go; any other "##" starts a start marker that goes up to and
// including the first "_" from its sixth character on, on its own line
// (kept when there is none: each line of the text is stripped on its own).
std::string RemoveFieldMarkers(const std::string& text);
}  // namespace kov
