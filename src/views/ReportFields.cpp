/*
 * Produces the text of variable fields in a report and decides when such a field is out of date.
 * FormatVarForReport writes name, value and units as one string with marker characters in it,
 * partly through MarkUpRuns; ResolveMarkers then takes the markers out and returns plain text with
 * a list of runs. A field's place in the report text is given by a start marker, which
 * FieldStartMarker writes, ParseFieldStart reads and RemoveFieldMarkers strips. FieldChanged
 * compares a stored record with the variable and must be asked before RefreshFieldRec overwrites
 * that record.
 */
#include "views/ReportFields.h"

#include <cctype>
#include <cmath>

#include "compiler/EquationRecords.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "views/NameTypesetting.h"

namespace kov {

namespace {

// A character that ends a sub- or superscript run: any character that ends a
// word of an equation ("W/m^2-K" raises only the 2).
bool EndsRun(char c) { return TokenDelimiterSet().find(c) != std::string::npos; }

// Two characters are erased whatever the length of what, so it must be a two-character text, as it
// is in each call here.
void EraseFirst(std::string& s, const char* what) {
  const size_t k = s.find(what);
  if (k != std::string::npos) s.erase(k, 2);
}

}  // namespace

// Goes through the text once with at most one run open. "m^2" becomes m, two run markers and 2; a
// run still open at the end gets no end marker, as ResolveMarkers closes it there.
std::string MarkUpRuns(const std::string& text) {
  std::string t;
  t.reserve(text.size() + 8);
  enum { None, Sub, Super } run = None;
  int runs = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (run != None && EndsRun(c)) {
      // The end is marked where it falls: a separator that stood for an "_"
      // inside a subscript does not end it, a separator typed as such does.
      t += RunEndMarker;
      run = None;
      // The delimiter itself may open the next run.
    }
    if (c == '_' && run != Super) {
      // A further underscore inside a subscript opens no second run but shows as the list
      // separator, so two indices read as a list.
      if (run == Sub) {
        t += Settings.ListSeparator;
        continue;
      }
      // These accent words are dropped together with their underscore, so "X_dot" leaves just X.
      // The test comes before the run limit and uses up no run.
      const std::string next = UpperAscii(text.substr(i + 1, 3));
      if (next == "DOT" || next == "BAR" || next == "HAT") {
        i += 3;
        continue;
      }
      // Once MaxReportRuns is reached, the underscore falls through and is copied as an ordinary
      // character.
      if (runs < MaxReportRuns) {
        t += RunMarker;
        run = Sub;
        ++runs;
        continue;
      }
    } else if ((c == '^' || c == '|') && run == None && runs < MaxReportRuns) {
      // The marker alone does not say which way: a superscript run is marked
      // by a second marker right after the first.
      t += RunMarker;
      t += RunMarker;
      run = Super;
      ++runs;
      continue;
    }
    t += c;
  }
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Start and Length count characters of the finished Text, without markers. From m, two run markers
// and 2 come the text "m2" and a superscript run with Start 1 and Length 1.
TReportFieldText ResolveMarkers(const std::string& marked) {
  TReportFieldText out;
  const std::string& t = marked;
  int open = -1;  // index in Runs of the run being collected
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == RunMarker) {
      // A new run closes the open one, so subscripts and superscripts never overlap; only a Symbol
      // run can lie inside another.
      if (open >= 0) out.Runs[open].Length = static_cast<int>(out.Text.size()) - out.Runs[open].Start;
      TReportRunKind kind = TReportRunKind::Subscript;
      if (i + 1 < t.size() && t[i + 1] == RunMarker) {
        kind = TReportRunKind::Superscript;
        ++i;
      }
      out.Runs.push_back({kind, static_cast<int>(out.Text.size()), 0});
      open = static_cast<int>(out.Runs.size()) - 1;
      continue;
    }
    if (c == SymbolMarker) {
      if (i + 1 < t.size()) {
        // The length is fixed at 1 because the marker covers just the next character, which the
        // next pass of the loop appends. A marker at the very end gets no run.
        out.Runs.push_back({TReportRunKind::Symbol, static_cast<int>(out.Text.size()), 1});
        if (open >= 0) {
          // keep the open run last so that its length is measured right
          std::swap(out.Runs[open], out.Runs.back());
          open = static_cast<int>(out.Runs.size()) - 1;
        }
      }
      continue;
    }
    if (c == RunEndMarker) {
      if (open >= 0) out.Runs[open].Length = static_cast<int>(out.Text.size()) - out.Runs[open].Start;
      open = -1;
      continue;
    }
    out.Text += c;
  }
  if (open >= 0) out.Runs[open].Length = static_cast<int>(out.Text.size()) - out.Runs[open].Start;
  // Empty runs are removed only now, since open is an index into Runs and an earlier removal would
  // shift it.
  std::erase_if(out.Runs, [](const TReportRun& r) { return r.Length <= 0; });
  return out;
}

std::string FormatVarForReport(int kind, const TReportVariable& v) {
  const std::string value = v.FirstUse == 0 ? "n/a" : FormatNumber(v.Value, v.Format);
  std::string name = v.Name;
  if (const char g = GreekSymbolLetter(name)) {
    name = std::string(1, SymbolMarker) + g;
  } else {
    EraseFirst(name, "\\.");
    EraseFirst(name, "\\_");
    EraseFirst(name, "\\^");
    const size_t u = name.find('_');
    if (u != std::string::npos) {
      // The whole rest after the first underscore must be a Greek name: "T_alpha" qualifies,
      // "T_alpha_1" does not.
      if (const char sub = GreekSymbolLetter(name.substr(u + 1)))
        name = name.substr(0, u + 1) + SymbolMarker + sub;
    }
  }
  // The leading blank lets the units follow a value directly; without units there are no brackets
  // either.
  const std::string units = v.Units.empty() ? std::string() : " [" + v.Units + "]";
  // "DeltaT" and "DELTAT" alike show a capital delta.
  auto delta = [](std::string t) {
    const size_t k = UpperAscii(t).find("DELTA");
    if (k != std::string::npos) t.replace(k, 5, std::string(1, SymbolMarker) + "D");
    return t;
  };
  switch (kind) {
    case rfValue: return value;
    case rfValueUnits: return value + MarkUpRuns(units);
    // Marked up as one text, so the name and the units share the limit of MaxReportRuns. The delta
    // goes in afterwards, as a symbol marker that ResolveMarkers still has to resolve.
    case rfNameValueUnits: return delta(MarkUpRuns(name + "=" + value + units));
    case rfUnits: return MarkUpRuns(units);
    case rfName: return name;
    case rfNameValue: return delta(MarkUpRuns(name + "=" + value));
    default: return std::string();
  }
}

TReportFieldText ReportFieldText(int kind, const TReportVariable& v) {
  return ResolveMarkers(FormatVarForReport(kind, v));
}

std::string FieldStartMarker(int kind, int varIndex) {
  return "##0" + std::to_string(kind) + "_" + std::to_string(varIndex) + "_";
}

// Text may go on after the marker. Kind and varIndex can be written even when the result is false,
// so use them only after true.
bool ParseFieldStart(const std::string& text, int& kind, int& varIndex) {
  if (text.size() < 7 || text.compare(0, 3, "##0") != 0) return false;
  if (!std::isdigit(static_cast<unsigned char>(text[3])) || text[4] != '_') return false;
  kind = text[3] - '0';
  size_t i = 5;
  long n = 0;
  bool digits = false;
  // The bound on n stops the loop after seven digits at most, long before an overflow; a longer
  // number then fails the test for the closing underscore.
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 1000000) {
    n = n * 10 + (text[i++] - '0');
    digits = true;
  }
  if (!digits || i >= text.size() || text[i] != '_') return false;
  varIndex = static_cast<int>(n);
  return kind >= rfValue && kind <= rfNameValue;
}

bool ValueDiffers(Extended a, Extended b) {
  if (b == -9999) return false;
  const Extended d = std::fabs(b - a);
  // The tolerance is relative to b, but absolute near zero, where a relative one would shrink to
  // nothing: for b = 1000 the gap must exceed 1E-5, for b = 0.005 it must exceed 1E-8.
  if (std::fabs(b) <= 0.01L) return d > 1E-8L;
  return d > std::fabs(b) * 1E-8L;
}

bool FieldChanged(int kind, const TValueFieldRec& rec, const TReportVariable& v) {
  // A variable with FirstUse 0 counts as changed at each call, whatever the kind.
  if (v.FirstUse != rec.FirstUse || v.FirstUse == 0) return true;
  // ValueDiffers takes the current value as its reference and returns false when that is -9999; a
  // stored -9999 is tested apart and counts as a change.
  const bool value = ValueDiffers(rec.Value, v.Value) || rec.Value == -9999;
  const bool units = rec.Units != v.Units;
  const bool name = rec.Name != v.Name;
  switch (kind) {
    case rfValue: return value;
    case rfValueUnits: return value || units;
    case rfNameValueUnits: return value || units || name;
    case rfUnits: return units;
    case rfName: return name;
    case rfNameValue: return value || name;
    default: return false;
  }
}

void RefreshFieldRec(TValueFieldRec& rec, const TReportVariable& v) {
  rec.Name = v.Name;
  rec.Value = v.Value;
  rec.Units = v.Units;
  rec.Format = v.Format;
  rec.FirstUse = v.FirstUse;
}

std::string FieldHoverText(const TReportVariable& v) {
  std::string s = " " + v.Name + " = " + (v.FirstUse == 0 ? "n/a" : FormatNumber(v.Value, v.Format));
  if (!v.Units.empty()) s += " [" + v.Units + "]";
  return s;
}

}  // namespace kov

namespace kov {
// Drops the markers and keeps the text between them: "a##01_12_5.3##90b" gives "a5.3b". An end
// marker is "##9" and one more character, cut short at the end of the text.
std::string RemoveFieldMarkers(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "##") == 0) {
      if (i + 2 < text.size() && text[i + 2] == '9') {
        i += std::min<size_t>(4, text.size() - i);
        continue;
      }
      // A marker lies on one line: the underscore of a later line belongs
      // to that line's text.
      const size_t lineEnd = std::min(text.find_first_of("\r\n", i), text.size());
      // Starting at the seventh character passes over the underscore after the kind: in "##01_12_"
      // the one found is the last. If there is none on the line, the "##" stays in the text.
      const size_t u = i + 6 < lineEnd ? text.find('_', i + 6) : std::string::npos;
      if (u != std::string::npos && u < lineEnd) {
        i = u + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}
}  // namespace kov
