#include "app/DocumentEquations.h"

#include <algorithm>

#include "app/DecimalSeparator.h"
#include "app/DocumentFile.h"
#include "compiler/EquationRecords.h"
#include "core/Numbers.h"
#include "core/EquationEditor.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/RichText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

// The styles kept from the file apply to Text only when their plain text is
// Text; a text cut short (directives removed) keeps the styles of what is left.
void FitStylesTo(const std::string& text) {
  TDocumentData& d = Workspace.Document;
  if (!d.HasStyles) return;
  const std::string plain = d.EquationStyles.PlainText();
  if (plain.size() >= text.size() && plain.compare(0, text.size(), text) == 0) {
    d.EquationStyles.Truncate(text.size());
  } else {
    d.HasStyles = false;
    d.EquationStyles = TRichText{};
  }
}

}  // namespace

std::string NoUnitCheckDirective(const std::vector<std::string>& list) {
  if (list.empty()) return {};
  std::string s = "{$NC$";
  for (const std::string& item : list) s += item + '\x01';
  return s + "}";
}

std::string ProtectionDirective(bool isProtected, const std::string& storedHash) {
  if (!isProtected) return {};
  return "{$PW$ " + storedHash + "}";
}

void SetProtectionPassword(const std::string& password) {
  Workspace.Document.ProtectPassword = PasswordHashText(MakePasswordHash(password.substr(0, 30)));
}

bool ProtectionPasswordMatches(const std::string& typed) {
  TPasswordHash hash;
  return ParsePasswordHashText(Workspace.Document.ProtectPassword, hash) && PasswordMatches(hash, typed);
}

TPasswordHash ProtectionPasswordOf(const std::string& body) {
  const std::string text = TrimText(body);
  TPasswordHash hash;
  // A damaged hash unlocks nothing: it is not taken for a clear password.
  if (IsPasswordHashText(text)) {
    ParsePasswordHashText(text, hash);
    return hash;
  }
  return MakePasswordHash(text.substr(0, 30));
}

std::string GetEquationsText(bool binaryDocument) {
  const std::string text = CrLfLineBreaks(EquationEditor().Text());
  if (!binaryDocument) return text;
  if (DocumentHooks().StoreEquationStyles) DocumentHooks().StoreEquationStyles();
  const TDocumentData& d = Workspace.Document;
  const std::string directives =
      NoUnitCheckDirective(d.NoUnitCheckList) + ProtectionDirective(d.Protected, d.ProtectPassword);
  // The styles' paragraphs end with CR LF as the stored text's lines do,
  // whatever line breaks the editor holds.
  if (d.HasStyles && d.EquationStyles.HasHighlight() && d.EquationStyles.PlainText() == text) {
    TRichText r = d.EquationStyles;
    r.Append(directives, TRichAttributes{});
    return WriteRichText(r);
  }
  return text + directives;
}

std::string ConvertLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

std::string CrLfLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool PutEquationsText(const std::string& stored, bool merge, bool oldLineBreaks) {
  std::string text = stored;
  // The terminating zero of a plain text document is no part of the text.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (text.compare(0, 4, "{$DS") == 0) {
    if (text.size() > 4 && (text[4] == ',' || text[4] == '.')) Settings.FileDecimalSeparator = text[4];
    text.erase(0, std::min<size_t>(6, text.size()));
  }
  TRichText styles;
  const bool rich = ParseRichText(text, styles);
  if (rich) text = styles.PlainText();
  if (Settings.FileDecimalSeparator != Settings.DecimalSeparator) {
    ConvertTextSeparators(text);
    styles = TRichText{};  // a converted text is plain
  }
  if (oldLineBreaks) text = ConvertLineBreaks(text);
  if (merge) {
    const size_t combined = EquationEditor().Text().size() + text.size() + 1;
    if (!CheckTextLimit(static_cast<int64_t>(combined))) return false;
    if (DocumentHooks().InsertTextAtCaret) {
      DocumentHooks().InsertTextAtCaret(text);
    } else {
      // As a paste: the text replaces the selection and the caret follows it.
      TEquationEditor& editor = EquationEditor();
      std::string merged = editor.Text();
      const size_t start = std::min(static_cast<size_t>(std::max(editor.SelStart(), 0)), merged.size());
      const size_t length = std::min(static_cast<size_t>(std::max(editor.SelLength(), 0)), merged.size() - start);
      merged.replace(start, length, text);
      editor.SetText(merged);
      editor.SetSelection(static_cast<int>(start + text.size()), 0);
    }
    Workspace.Document.HasStyles = false;
    return true;
  }
  EquationEditor().SetText(text);
  TDocumentData& d = Workspace.Document;
  d.HasStyles = rich && !styles.Runs.empty() && styles.PlainText() == text;
  d.EquationStyles = d.HasStyles ? styles : TRichText{};
  return true;
}

bool CutDirective(std::string& text, const std::string& opener, std::string& body) {
  const size_t start = text.find(opener);
  if (start == std::string::npos) return false;
  const size_t close = text.find('}', start);
  const size_t end = close == std::string::npos ? text.size() : close + 1;
  body = text.substr(start + opener.size(),
                     (close == std::string::npos ? text.size() : close) - start - opener.size());
  text.erase(start, end - start);
  return true;
}

void ReadProtectionDirective() {
  std::string text = EquationEditor().Text();
  std::string body;
  if (!CutDirective(text, "{$PW$", body)) return;
  EquationEditor().SetText(text);
  FitStylesTo(text);
  TDocumentData& d = Workspace.Document;
  d.ProtectPassword = PasswordHashText(ProtectionPasswordOf(body));
  d.Protected = true;
  EquationEditor().ShowProtection();
}

void ReadFolderDirective() {
  std::string text = EquationEditor().Text();
  std::string body;
  if (CutDirective(text, "{$WD$", body)) {
    // The folder a document names is not made the program folder: a file
    // opened from elsewhere must not decide where the program reads its own
    // data from. The directive is removed so that the text stays the user's.
    EquationEditor().SetText(text);
    FitStylesTo(text);
  }
  Workspace.DocumentSaved = true;
  EquationEditor().SetSelection(0, 0);
}

namespace {

// The opening of the list of equations excluded from the unit check. The
// current form lists the equations' texts, each ended by \x01; documents of
// older versions list the equations' numbers, separated by blanks.
const char* const NoUnitCheckOpener = "{$NC$";

// Where the numbered form stands in Text: its opener at At, its closing
// brace at Close, its list between (no \x01 in it; an empty list is either
// form). False when the text holds no numbered list.
bool FindNumberedNoUnitCheck(const std::string& Text, size_t& At, size_t& Close) {
  At = Text.find(NoUnitCheckOpener);
  if (At == std::string::npos) return false;
  Close = Text.find('}', At);
  if (Close == std::string::npos) return false;
  const size_t from = At + std::string(NoUnitCheckOpener).size();
  const std::string body = Text.substr(from, Close - from);
  return body.find('\x01') == std::string::npos && !TrimText(body).empty();
}

}  // namespace

void ReadNoUnitCheckDirective() {
  std::string text = EquationEditor().Text();
  std::string body;
  // The numbered form names equations that exist only once the equations
  // are compiled: it stays in the text for ConvertNumberedNoUnitCheck.
  if (size_t at = 0, close = 0; FindNumberedNoUnitCheck(text, at, close)) {
    Workspace.DocumentSaved = true;
    EquationEditor().SetSelection(0, 0);
    return;
  }
  if (CutDirective(text, NoUnitCheckOpener, body)) {
    EquationEditor().SetText(text);
    FitStylesTo(text);
    std::vector<std::string>& list = Workspace.Document.NoUnitCheckList;
    list.clear();
    size_t p = 0;
    for (;;) {
      const size_t one = body.find('\x01', p);
      if (one == std::string::npos) break;
      list.push_back(TrimLeftText(body.substr(p, one - p)));
      p = one + 1;
    }
  }
  Workspace.DocumentSaved = true;
  EquationEditor().SetSelection(0, 0);
}

bool ConvertNumberedNoUnitCheck() {
  std::string text = EquationEditor().Text();
  size_t at = 0, close = 0;
  if (!FindNumberedNoUnitCheck(text, at, close)) return false;
  const size_t from = at + std::string(NoUnitCheckOpener).size();
  std::string list = text.substr(from, close - from);
  text.erase(at, close + 1 - at);
  EquationEditor().SetText(text);
  FitStylesTo(text);
  // The equations a number may name: the main program's, then those of the
  // Modules and Subprograms in use, each counted from its first equation.
  std::vector<TProblemRec*> problems;
  for (TProblemRec* p : Workspace.ProblemList)
    if (p && (p == Workspace.MainProblem ||
              (!p->Model.Library && (p->Work.CallCount > 0 || p->Model.CallSiteCount > 0))))
      problems.push_back(p);
  std::vector<std::string>& excluded = Workspace.Document.NoUnitCheckList;
  for (;;) {
    const size_t first = list.find_first_not_of(' ');
    if (first == std::string::npos) break;
    list.erase(0, first);
    const size_t blank = list.find(' ');
    const std::string item = list.substr(0, std::min<size_t>(blank, 10));
    list.erase(0, blank == std::string::npos ? list.size() : blank);
    bool ok = false;
    const int number = ParseInteger(item, ok);
    TEquationRec* found = nullptr;
    for (TProblemRec* p : problems) {
      int n = 0;
      for (TEquationRec* e = p->Model.EquationList; e && !found; e = e->Next)
        if (++n == number && ok) found = e;
      if (found) break;
    }
    // A number that names no equation ends the list.
    if (!found) break;
    found->CheckUnits = 0;
    const std::string key = UnitCheckExclusionText(found->Text);
    if (std::none_of(excluded.begin(), excluded.end(),
                     [&key](const std::string& e) { return UnitCheckExclusionText(e) == key; }))
      excluded.push_back(key);
  }
  Workspace.DocumentSaved = true;
  EquationEditor().SetSelection(0, 0);
  return true;
}

}  // namespace kov
