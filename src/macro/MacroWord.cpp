#include "macro/MacroWord.h"

#include <cctype>

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MessageNumbers.h"
#include "core/RunState.h"
#include "core/StateRegistry.h"
#include "core/TextUtil.h"
#include "core/UserInterface.h"
#include "macro/MacroRunner.h"

namespace kov {

namespace {

constexpr char ParagraphEnd[] = "\r";

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool ClipboardHas(const std::function<bool()>& query) { return query && query(); }

// True when the link is open; otherwise the reason goes to the run.
bool WordIsOpen() {
  if (WordLink().App) return true;
  ReportMacroError(
      "WORD must be opened with the WORD.FILENEW or WORD.FILEOPEN commands before this command can be "
      "accepted.");
  return false;
}

// Creates the application object in place of an earlier one; false (the run
// stops) when no word processor answers.
bool CreateWord() {
  TWordLink& link = WordLink();
  link.App.reset();
  if (link.Create) link.App = link.Create();
  if (link.App) return true;
  Run.ErrorCode = msgTextInErrorText;
  ReportMacroError("WORD object was not created.");
  return false;
}

// Text with one leading "(" and one trailing ")" removed.
std::string Unbracketed(std::string s) {
  if (!s.empty() && s.front() == '(') s.erase(0, 1);
  if (!s.empty() && s.back() == ')') s.pop_back();
  return s;
}

// The paste type a PASTESPECIAL names and the clipboard can give; 0 for none.
int PasteType(const std::string& upper) {
  const size_t open = upper.find('(');
  if (open == std::string::npos) return wptText;
  const std::string t = TrimLeftText(upper.substr(open + 1));
  const TWordLink& link = WordLink();
  const bool text = link.ClipboardHasText ? link.ClipboardHasText() : !UI().ClipboardText().empty();
  if (Starts(t, "RTF")) return wptRichText;
  if (Starts(t, "TEXT") && text) return wptText;
  if (Starts(t, "PICTURE") && ClipboardHas(link.ClipboardHasPicture)) return wptMetafile;
  if (Starts(t, "BITMAP") && ClipboardHas(link.ClipboardHasBitmap)) return wptBitmap;
  if (Starts(t, "DEVICE") && ClipboardHas(link.ClipboardHasBitmap)) return wptDeviceBitmap;
  if (Has(t, "ENHANCED") && ClipboardHas(link.ClipboardHasPicture)) return wptEnhancedMetafile;
  return 0;
}

}  // namespace

TWordLink& WordLink() {
  static TWordLink link;
  return link;
}

// The clipboard answers and the word processor's factory are the window
// layer's wiring; a reset closes the open link and restores that wiring.
namespace {
struct TWordLinkWiring {
  decltype(TWordLink::Create) Create;
  decltype(TWordLink::ClipboardHasText) ClipboardHasText;
  decltype(TWordLink::ClipboardHasPicture) ClipboardHasPicture;
  decltype(TWordLink::ClipboardHasBitmap) ClipboardHasBitmap;
} keptWordLink;
TStateRegistration wordLinkEntry{{"WordLink", "macro/MacroWord.h", TStateKind::HookRegistry, slMacro, 1,
                                  [] {
                                    TWordLink& link = WordLink();
                                    link.App.reset();
                                    link.Create = keptWordLink.Create;
                                    link.ClipboardHasText = keptWordLink.ClipboardHasText;
                                    link.ClipboardHasPicture = keptWordLink.ClipboardHasPicture;
                                    link.ClipboardHasBitmap = keptWordLink.ClipboardHasBitmap;
                                  },
                                  [] {
                                    const TWordLink& link = WordLink();
                                    keptWordLink = {link.Create, link.ClipboardHasText, link.ClipboardHasPicture,
                                                    link.ClipboardHasBitmap};
                                  },
                                  {SpanOf(WordLink()), SpanOf(keptWordLink)}}};
}  // namespace

bool MacroWord(const std::string& statement, bool log) {
  const std::string upper = TrimLeftText(UpperCase1252(statement).substr(4));
  const std::string written = TrimLeftText(statement.size() > 4 ? statement.substr(4) : std::string());
  TWordLink& link = WordLink();
  // The operation is named in the word that follows WORD (WORD.SHOW, and
  // also WORDX.SHOW), up to its bracket: the text in the brackets (a file
  // name, a text to insert) is never searched for one, so that a file
  // A.NEW is opened and an inserted ".OPEN" is only text.
  size_t end = 0;
  while (end < upper.size() && (upper[end] == '.' || std::isalnum(static_cast<unsigned char>(upper[end])))) ++end;
  const std::string command = upper.substr(0, end);
  const auto is = [&command](const char* name) { return Has(command, name); };

  if (is(".NEW") || is(".FILENEW")) {
    if (CreateWord()) link.App->FileNew("Normal");
  } else if (is(".FILEOPEN") || is(".OPEN")) {
    if (!CreateWord()) return true;
    const size_t open = upper.find('(');
    if (open == std::string::npos) {
      ReportMacroError("Illegal WORD filename " + upper);
      return true;
    }
    // The name keeps the case it was written in: file names are case
    // sensitive here.
    std::string name = TrimRightText(written.substr(open + 1));
    if (!name.empty() && name.back() == ')') name.pop_back();
    RemoveQuotes(name);
    // The macro's text names the file; the file system knows it in UTF-8.
    const std::string file = TextFileName(name);
    // Found by its full name: the macro's folder stays current.
    if (const std::string found = LocatedFilePath(file); !found.empty()) {
      link.App->FileOpen(found);
    } else {
      SetMessageParam(1, name);
      ReportMacroError(MessageText(msgFileNotFound));
    }
  } else if (is(".PASTESPECIAL")) {
    const int type = PasteType(upper);
    if (type == 0) {
      if (log) MacroLog("Unrecognized PASTESPECIAL type or format not available on clipboard");
    } else if (WordIsOpen()) {
      link.App->PasteSpecial(type);
      link.App->Insert(ParagraphEnd);
    }
  } else if (is(".PASTE")) {
    if (WordIsOpen()) {
      link.App->EditPaste();
      link.App->Insert(ParagraphEnd);
    }
  } else if (is(".FILESAVEAS")) {
    std::string name = Unbracketed(TrimLeftText(written.size() > 11 ? written.substr(11) : std::string()));
    RemoveQuotes(name);
    if (WordIsOpen()) link.App->FileSaveAs(TextFileName(name));
  } else if (is(".INSERT")) {
    std::string text = Unbracketed(TrimLeftText(written.size() > 7 ? written.substr(7) : std::string()));
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    if (WordIsOpen()) {
      if (!text.empty()) link.App->Insert(text);
      link.App->Insert(ParagraphEnd);
    }
  } else if (is(".SHOW")) {
    if (WordIsOpen()) link.App->SetVisible(true);
  } else if (is(".HIDE")) {
    if (WordIsOpen()) link.App->SetVisible(false);
  } else if (is(".QUIT")) {
    if (WordIsOpen()) {
      if (link.App->Quit())
        link.App.reset();
      else
        ReportMacroError("Unable to Quit WORD");
    }
  } else {
    ReportMacroError("Unrecognized WORD command");
  }
  return true;
}

}  // namespace kov
