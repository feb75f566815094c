#include "app/DecimalSeparator.h"

#include <cstring>

#include "core/Numbers.h"
#include "core/EquationEditor.h"
#include "core/Settings.h"

namespace kov {

namespace {

bool OneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Character I of the scanned text, the terminating zero beyond its end.
char At(const std::string& t, size_t i, size_t end) { return i < end ? t[i] : '\0'; }

// True when the characters of its line before position I are all digits and
// blanks (a numeric label such as "10:").
bool OnlyLabelBefore(const std::string& t, size_t i) {
  size_t k = i;
  while (k > 0) {
    const char c = t[k - 1];
    if (c == '\r' || c == '\n') break;
    if (!(c >= '0' && c <= '9') && c != ' ' && c != '\t') return false;
    --k;
  }
  return true;
}

}  // namespace

void ConvertTextSeparators(std::string& Text, char ProgramSeparator) {
  const bool toComma = ProgramSeparator == ',';
  size_t end = Text.find('\0');
  if (end == std::string::npos) end = Text.size();

  int braces = 0;
  int parens = 0;
  bool inDouble = false, inSingle = false, directive = false;
  // A directive whose arguments are lists and numbers ($IntegralTable,
  // $EXPORT, $IMPORT, $COMMON) is converted like an equation in both
  // directions; only its argument colons stay. Left alone, its list
  // separators would mean something else to the reader than to the writer.
  TListDirective listLine = dlNone;
  for (size_t i = 0; i <= end; ++i) {
    const char c = At(Text, i, end);
    const char before = i > 0 ? Text[i - 1] : '\0';
    const char after = At(Text, i + 1, end);
    // A file written with "," (read under ".") may hold braces inside strings;
    // one written with "." counts every brace.
    const bool braceCounts = toComma || !inDouble;
    if (c == '{' && braceCounts) {
      ++braces;
      continue;
    }
    if (c == '}' && braceCounts) {
      if (braces > 0) --braces;
      continue;
    }
    if (braces > 0) continue;
    if (c == '"') {
      inDouble = !inDouble;
      continue;
    }
    if (c == '\'' && !inDouble) {
      inSingle = !inSingle;
      continue;
    }
    if (c == '\0' || c == '\r' || c == '\n') {
      // A line feed ends a directive line as a carriage return does, so that
      // a text with bare line feeds is converted after its directive lines.
      directive = false;
      listLine = dlNone;
      continue;
    }
    if (c == '$' && !inDouble && (i == 0 || before == '\n' || before == '\r' || before == '[')) {
      listLine = ListDirectiveAt(std::string_view(Text.data(), end), i);
      if (listLine == dlNone) directive = true;
      continue;
    }
    if (!toComma && !inDouble) {
      if (c == '(') ++parens;
      if (c == ')' && parens > 0) --parens;
    }
    if (inDouble || inSingle || directive) continue;

    const bool numberFollows = OneOf(after, "0123456789E") || after == '\0';
    if (toComma) {
      if (c == ',') {
        Text[i] = ';';
      } else if (c == '.') {
        if (numberFollows && (i < 2 || OneOf(before, "0123456789(") || OneOf(before, "=+-*/^};: ")))
          Text[i] = ',';
      } else if (c == ';') {
        Text[i] = ':';
      }
    } else {
      if (c == ',') {
        if (numberFollows &&
            (i < 2 || OneOf(before, "0123456789(=") || OneOf(before, "=+-*/^};: ")))
          Text[i] = '.';
      } else if (c == ';') {
        Text[i] = ',';
      } else if (c == ':') {
        if (parens == 0 && after != '=' && !OnlyLabelBefore(Text, i) &&
            !DirectiveColonStays(listLine, after))
          Text[i] = ';';
      }
    }
  }
}

void ConvertTextSeparators(std::string& Text) {
  ConvertTextSeparators(Text, Settings.DecimalSeparator);
}

void ConvertNameSeparators(std::string& Name, char ProgramSeparator) {
  const char from = ProgramSeparator == ',' ? ',' : ';';
  const char to = ProgramSeparator == ',' ? ';' : ',';
  for (char& c : Name)
    if (c == from) c = to;
}

void PlainTextOfEditor(int& Length, std::string& Buffer, size_t BufferSize) {
  Buffer = EquationEditor().Text();
  const size_t nul = Buffer.find('\0');
  if (nul != std::string::npos) Buffer.resize(nul);
  const size_t room = BufferSize > 0 ? BufferSize - 1 : 0;
  if (Buffer.size() > room) Buffer.resize(room);
  Length = static_cast<int>(Buffer.size());
  Buffer.push_back('\0');
}

}  // namespace kov
