/*
 * Builds rich text with variable values filled in from a template, which it leaves unchanged. The
 * bytes of the template are read in one forward pass, and each sub- or superscript is noted twice:
 * as a mark byte inside the text and as an entry in a list of runs. After the result has been
 * parsed, the list is matched against it and the marks are taken out, so both must keep the same
 * order and spelling. Variables come through a lookup function, which keeps the replacement itself
 * independent of the workspace.
 */
#include "diagram/DiagramRichText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "compiler/EquationRecords.h"
#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/Records.h"
#include "core/RichText.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "core/Rounding.h"

namespace kov {

namespace {

bool IsDelimiter(char c) { return TokenDelimiterSet().find(c) != std::string::npos; }

// Where a reference's name ends: a name delimiter, the start of an RTF
// control word or the end of a line.
bool EndsName(char c) { return c == '\\' || c == '\n' || NameDelimiterSet().find(c) != std::string::npos; }

// Text going into RTF: the characters RTF reserves and every byte outside
// printable ASCII (the marks among them) as escapes.
void AppendRtfText(std::string& out, const std::string& text) {
  static const char* Hex = "0123456789abcdef";
  for (char ch : text) {
    // Where char is signed, a byte from 0x80 up would be negative and the shift below would index
    // Hex before its start. Byte 0xB0 goes out as a backslash, a quote and b0.
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '{' || ch == '}') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x80) {
      out += "\\'";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += ch;
    }
  }
}

// The end (one past the closing brace) of the group that opens at From.
size_t GroupEnd(const std::string& s, size_t from) {
  // From must stand on the opening brace: depth then becomes 1 at once, and the matching brace
  // brings it back to 0.
  int depth = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;  // an escaped brace or backslash does not count
    } else if (s[i] == '{') {
      ++depth;
    } else if (s[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  // A group that is not closed reaches to the end, so the caller copies all the rest unchanged.
  return s.size();
}

// A group of the header (fonts, colours, styles, information, ignorable
// destinations): its text holds no references.
bool IsHeaderGroup(const std::string& s, size_t at) {
  for (const char* word : {"{\\fonttbl", "{\\colortbl", "{\\stylesheet", "{\\info", "{\\*"})
    if (s.compare(at, std::char_traits<char>::length(word), word) == 0) return true;
  return false;
}

// Font changes "\fN " written between "#" and the kind digit.
size_t SkipFontChanges(const std::string& s, size_t j, std::string& skipped) {
  // The codes passed over are handed back in Skipped, because the caller still has to write them.
  // In "#\f1 3T" Skipped becomes "\f1 " and the result points at the 3.
  while (j + 2 < s.size() && s[j] == '\\' && s[j + 1] == 'f' && std::isdigit(static_cast<unsigned char>(s[j + 2]))) {
    size_t k = j + 2;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    if (k < s.size() && s[k] == ' ') ++k;
    skipped += s.substr(j, k - j);
    j = k;
  }
  return j;
}

}  // namespace

TVariableLookup MainProgramVariables() {
  // The problem is read from the workspace at each call, not when the lookup is made, so a lookup
  // that is kept follows a change of the main program.
  return [](const std::string& name) {
    TReferencedVariable out;
    const TProblemRec* m = Workspace.MainProblem;
    if (!m || name.empty()) return out;
    const std::string key = VariableKey(name);
    // Variables are numbered from 1. Names are compared by their keys, and the first match ends
    // the search.
    for (int i = 1; i <= m->Model.VariableCount; ++i) {
      const TVariableRec* v = m->Var(i);
      if (!v || NameKey(v->Name) != key) continue;
      out.Found = true;
      out.Name = v->Name;
      out.Units = v->Units;
      // A variable not given a value in this run holds the unset mark: it is
      // shown as no value, like the diagram's outputs, never as -9999.
      if (v->Value == BlankValue || v->Value == UnsetMark)
        out.ValueText = "????";
      else if (v->IsString)
        out.ValueText = GetStringConstant(RoundHalfAwayToInt(static_cast<double>(v->Value)));
      else
        out.ValueText = FormatNumber(v->Value, v->Format);
      return out;
    }
    return out;
  };
}

// With a comma as separator "T_1_2" becomes "T", the mark and "1,2", and the run recorded is the
// mark with "1,2".
std::string MarkScripts(const std::string& text, std::vector<TScriptRun>& runs, char listSeparator) {
  std::string t = text + " ";
  int kind = 0;
  size_t start = 0;
  auto endRun = [&](size_t end) {
    // The text kept for a run, mark included, stops at 30 characters. A longer run is still found
    // by this beginning, but the characters past it keep their normal height.
    runs.push_back({kind, t.substr(start, std::min<size_t>(end - start, 30))});
    kind = 0;
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // A delimiter ends a run; it may then open the next one.
    if (kind != 0 && i > start && IsDelimiter(c)) endRun(i);
    if (c == '_' && kind != srSuperscript) {
      if (kind == srSubscript) {
        // The separator is written after the delimiter test for this position, so it does not end
        // the run it stands in.
        t[i] = listSeparator;
        continue;
      }
      const std::string next = UpperAscii(t.substr(i + 1, 3));
      if (next == "DOT" || next == "BAR" || next == "HAT") {
        t.erase(i, 4);
        // The erased word leaves the next character at I, so the index steps back to see it. At I
        // = 0 the unsigned index wraps, and the loop's increment brings it to 0 again.
        --i;
        continue;
      }
      t[i] = ScriptMark;
      kind = srSubscript;
      start = i;
    } else if ((c == '^' || c == '|') && kind == 0) {
      t[i] = ScriptMark;
      kind = srSuperscript;
      start = i;
    }
  }
  if (kind != 0) endRun(t.size());
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string ReferenceText(int kind, const TReferencedVariable& v, std::vector<TScriptRun>& runs,
                          char listSeparator) {
  const std::string units = v.Units.empty() ? std::string() : " [" + v.Units + "]";
  auto mark = [&](const std::string& s) { return MarkScripts(s, runs, listSeparator); };
  switch (kind) {
    case 1: return v.ValueText;
    case 2: return v.ValueText + mark(units);
    case 3: {
      // Here the value goes through the marking together with the name, unlike kinds 1 and 2, so
      // an underscore in a string value is marked too.
      std::string s = mark(v.Name + "=" + v.ValueText + units);
      // This comes after the marking and leaves the recorded runs matching: "DELTA_T" ends as the
      // symbol mark, D, the script mark and T.
      if (UpperAscii(s.substr(0, 5)) == "DELTA") s.replace(0, 5, std::string(1, SymbolMark) + "D");
      return s;
    }
    case 4: return mark("[" + v.Units + "]");
    case 5: return mark(v.Name);
    case 6: return mark(v.Name + "=" + v.ValueText);
    default: return std::string();
  }
}

TReplacedReferences ReplaceReferences(const std::string& rtfTemplate, const TVariableLookup& lookup,
                                      char listSeparator) {
  TReplacedReferences out;
  const std::string& s = rtfTemplate;
  const bool rtf = IsRichText(s);
  std::string& r = out.Rtf;
  r.reserve(s.size() + 64);
  // Shown text is escaped before it enters RTF, so a brace in a string value cannot open a group
  // and the mark bytes travel as hexadecimal escapes.
  auto emit = [&](const std::string& text) {
    if (rtf) AppendRtfText(r, text);
    else r += text;
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (rtf && c == '\\' && i + 1 < s.size()) {
      // An escape or the first character of a control word: never a reference.
      r += s.substr(i, 2);
      i += 2;
      continue;
    }
    if (rtf && c == '{' && IsHeaderGroup(s, i)) {
      const size_t end = GroupEnd(s, i);
      r += s.substr(i, end - i);
      i = end;
      continue;
    }
    if (c != '#') {
      r += c;
      ++i;
      continue;
    }
    out.Replaced = true;
    std::string fonts;
    size_t j = rtf ? SkipFontChanges(s, i + 1, fonts) : i + 1;
    r += fonts;
    if (j >= s.size()) break;  // a "#" at the very end goes
    const char digit = s[j];
    // The index moves on by at least one character in either case, so the loop ends.
    if (digit < '1' || digit > '6') {
      // The "#" goes with the character after it, unless that belongs to the RTF.
      i = (digit == '\\' || digit == '{' || digit == '}') ? j : j + 1;
      continue;
    }
    out.HasReferences = true;
    ++j;
    while (j < s.size() && s[j] == ' ') ++j;
    std::string name;
    while (j < s.size() && !EndsName(s[j]) && static_cast<int>(name.size()) < MaxReferenceName) name += s[j++];
    TReferencedVariable v = lookup(name);
    std::string after;
    // A full stop may be the end of a sentence: for "#1P." the name "P." is tried first, then "P",
    // and the stop follows the value.
    if (!v.Found && name.size() > 1 && name.back() == '.') {
      v = lookup(name.substr(0, name.size() - 1));
      if (v.Found) after = ".";
    }
    if (v.Found)
      emit(ReferenceText(digit - '0', v, out.Runs, listSeparator) + after);
    else
      emit(std::string(1, digit) + name);
    // The character that ended the name is not consumed. It is copied on the next pass, or starts
    // the next reference if it is another "#".
    i = j;
  }
  return out;
}

void ApplyScriptRuns(TRichText& text, const std::vector<TScriptRun>& runs) {
  struct TChar {
    char Ch;
    TRichAttributes Attr;
  };
  // The text is flattened to single characters with their attributes, since a run may cross the
  // borders of the parsed runs. Plain holds the same characters and has to be cut in step with it
  // while runs are being matched.
  std::vector<TChar> cs;
  std::string plain;
  for (const TRichRun& run : text.Runs)
    for (char ch : run.Text) {
      cs.push_back({ch, run.Attr});
      plain += ch;
    }
  int done = 0;
  for (const TScriptRun& run : runs) {
    if (done++ >= MaxScriptRuns || run.Text.empty()) break;
    const size_t p = plain.find(run.Text);
    if (p == std::string::npos) continue;
    // Removing the mark also makes equal runs work: with "T_1" shown twice, the second search no
    // longer matches the first place.
    cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(p));
    plain.erase(p, 1);
    // With the mark gone the run starts at P and is one shorter: a mark and "12" found at 1
    // changes positions 1 and 2.
    for (size_t k = p; k < p + run.Text.size() - 1 && k < cs.size(); ++k)
      cs[k].Attr.Script = static_cast<int8_t>(run.Kind == srSubscript ? -1 : 1);
  }
  // Runs beyond the room of a rebuild stay on the line without their marks.
  std::erase_if(cs, [](const TChar& c) { return c.Ch == ScriptMark; });
  int32_t symbolFont = -1;
  for (size_t k = 0; k < cs.size(); ++k) {
    if (cs[k].Ch != SymbolMark) continue;
    cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(k));
    if (k >= cs.size()) break;
    // The font table is searched, and if need be extended, when the first symbol turns up, so text
    // without symbols keeps its fonts as they are.
    if (symbolFont < 0) {
      for (size_t f = 0; f < text.Fonts.size(); ++f)
        if (text.Fonts[f] == "Symbol") symbolFont = static_cast<int32_t>(f);
      if (symbolFont < 0) {
        if (text.Fonts.empty()) text.Fonts.push_back("Arial");  // font 0 stays the text's default
        text.Fonts.push_back("Symbol");
        symbolFont = static_cast<int32_t>(text.Fonts.size()) - 1;
      }
    }
    cs[k].Attr.Font = symbolFont;
  }
  text.Runs.clear();
  for (const TChar& c : cs) text.Append(std::string(1, c.Ch), c.Attr);
}

TRichText ShownFormattedText(const std::string& rtfTemplate, const TVariableLookup& lookup, char listSeparator,
                             bool* hasReferences) {
  TReplacedReferences replaced = ReplaceReferences(rtfTemplate, lookup, listSeparator);
  if (hasReferences) *hasReferences = replaced.HasReferences;
  const std::string& source = replaced.Replaced ? replaced.Rtf : rtfTemplate;
  TRichText out;
  // A template that is plain text does not parse as RTF and is converted instead.
  if (!ParseRichText(source, out)) out = PlainToRichText(source);
  if (replaced.Replaced) ApplyScriptRuns(out, replaced.Runs);
  return out;
}

std::string VariableReference(int kind, const std::string& name) {
  return "#" + std::to_string(kind) + name + " ";
}

std::string NewFormattedTextTemplate() {
  const std::string text =
      "Enter text here or paste it from another application.\r\n\r\n"
      "Click OK to move the Formatted Text item into the \r\n"
      "Diagram window.  The text can be moved, resized, and \r\n"
      "edited directly in the Diagram window when the tool bar is \r\n"
      "visible.  Use the right mouse button for formatting options \r\n"
      "such as font, size, color, style, and inserting KOV \r\n"
      "variables.\r\n \r\n \r\n ";
  return WriteRichText(PlainToRichText(text));
}

std::string AppendPastedText(const std::string& rtfTemplate, const std::string& text) {
  TRichText r;
  if (!IsRichText(rtfTemplate) || !ParseRichText(rtfTemplate, r)) r = PlainToRichText(rtfTemplate);
  // The attributes are copied, not referenced, because appending may move the runs in memory.
  const TRichAttributes attr = r.Runs.empty() ? TRichAttributes() : r.Runs.back().Attr;
  // Pasted lines end as the template's lines do.
  std::string pasted;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both "\r\n" and a bare "\n" come out as "\r\n", and a "\r" standing alone disappears.
    if (text[i] == '\r') continue;
    if (text[i] == '\n') pasted += "\r\n";
    else pasted += text[i];
  }
  r.Append(pasted, attr);
  return WriteRichText(r);
}

}  // namespace kov
