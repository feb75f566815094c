// The WORD commands of macros: a macro builds a report in a word processor
// through its automation interface (start it with a new or an existing
// document, paste what earlier commands put on the clipboard, type text,
// save, show, hide, quit). The program knows the word processor only through
// TWordApplication; on a system without such an automation server the
// application cannot be created and WORD.FILENEW / WORD.FILEOPEN stop the run
// with "WORD object was not created.".
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kov {

// The word processor's published paste data types.
enum TWordPasteType : int {
  wptRichText = 1,
  wptText = 2,
  wptMetafile = 3,
  wptBitmap = 4,
  wptDeviceBitmap = 5,
  wptEnhancedMetafile = 9,
};

// The automation calls a macro makes on the word processor's application
// object (and on its WordBasic and Selection objects).
class TWordApplication {
 public:
  virtual ~TWordApplication() = default;
  virtual void FileNew(const std::string& templateName) = 0;
  virtual void FileOpen(const std::string& fileName) = 0;
  virtual void FileSaveAs(const std::string& fileName) = 0;
  virtual void EditPaste() = 0;
  virtual void Insert(const std::string& text) = 0;
  // Selection.Collapse(0), then Selection.Range.PasteSpecial with Type.
  virtual void PasteSpecial(int type) = 0;
  virtual void SetVisible(bool visible) = 0;
  // False when the word processor does not quit.
  virtual bool Quit() = 0;
};

struct TWordLink {
  // Creates the application object; null when no word processor answers.
  // Nothing is installed on this system.
  std::function<std::unique_ptr<TWordApplication>()> Create;
  // What the clipboard holds; the window layer installs the clipboard's own
  // answers (without them only text is seen).
  std::function<bool()> ClipboardHasText;
  std::function<bool()> ClipboardHasPicture;  // a picture or a metafile
  std::function<bool()> ClipboardHasBitmap;
  // The application of the open link; null when not open (every macro run
  // starts so, WORD.QUIT returns to it).
  std::unique_ptr<TWordApplication> App;
};

TWordLink& WordLink();

// WORD... statements (the upper-case statement starts with "WORD"); true
// when recognised, which every such statement is.
bool MacroWord(const std::string& statement, bool log);

}  // namespace kov
