// The text side of the help window: where a help request goes (a help
// viewer's topic, a document for its registered program, or a text shown in
// the window), the help of one item cut out of a help text file, the topic
// numbers of ".CTX" files, the listing of a text file; and the small choices
// of the compiling notice and the paste-special list.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kov {

// Size of the text buffer of the help window and of the equations text.
constexpr int MaxEquationTextLength = 655360;

// A help file name that may carry "@" and a topic after Extension (".CHM" or
// ".HLP", any case): the name is cut after the extension and Topic is the
// number after "@" (0 when it is not a number). False when the name has no
// Extension + "@"; then Name and Topic are left as they were.
bool SplitHelpTopic(std::string& name, const std::string& extension, int& topic);

// What a help request for HelpFile is.
enum class THelpKind { CompiledHelp, Pdf, WinHelp, Html, Text };
// Decided from the name and, for other files, from the first bytes of the
// file (FileStart: up to five lines of it). Only a name of the kind's own
// (".CHM", ".PDF", ".HLP" with the help file's first bytes, ".HTM", ".HTML"
// or ".TXT" with "<HTM" in its first lines) makes a kind that an outside
// viewer shows; any other file is Text, shown in the help window.
THelpKind HelpKindOf(const std::string& helpFile, const std::string& fileStart);

// The help of Item in a help text file with "{$" markers: the rest of the
// marker line, then the lines up to the one that holds "}" (the text before
// it belongs to the item). Lines are joined into paragraphs: a line ending in
// a blank is taken as it is, one ending in "." gets two blanks, any other one
// blank; an empty line breaks the paragraph and a line starting with a blank
// starts a new line. Lines are separated by CR LF. When the item has no
// marker: "Help has not been provided for " + Item + ".". The text is cut to
// MaxLength characters.
std::string ExtractHelpItem(const std::string& fileText, const std::string& item,
                            int maxLength = MaxEquationTextLength);

// The topic number of Item from the lines of a ".CTX" file: each line holds a
// number and a name; the first line whose upper-case name occurs in the
// upper-case Item (its first 30 characters) gives its number; else 0.
int ContextFromCtxText(const std::string& ctxText, const std::string& item);
// The same, read from the ".CTX" file next to HelpFile (0 when it is missing).
int ContextFromCtxFile(const std::string& helpFile, const std::string& item);

// The text that the listing of a file shows: a file that starts with "$SB1"
// holds a 4-byte length at byte 4 and then that many bytes of text (bounded by
// what the file holds); any other file is shown whole. A text holding "{$DS"
// is shown from its seventh character on.
std::string ListingText(const std::string& fileBytes);

// The caption of the help window for Item.
std::string HelpCaptionFor(const std::string& item);

// The compiling notice: whether a key press stops the compilation (any key
// but Shift).
bool KeyStopsCompiling(bool isShiftKey);

// The clipboard formats offered by Paste Special, in clipboard order: each
// known format gives its line and its position among all formats.
constexpr int cfText = 1;
constexpr int cfBitmap = 2;
constexpr int cfMetafilePicture = 3;
constexpr int cfDib = 8;
constexpr int cfEnhancedMetafile = 14;
constexpr int cfLinkedObject = 49163;
constexpr int cfRichText = 49298;
constexpr int cfKovText = 49578;
std::vector<std::pair<std::string, int>> PasteSpecialItems(const std::vector<int>& formats,
                                                            bool allowEnhancedMetafile);

// Drop effects of an embedded object dropped into an editor (the bits of the
// window system: copy 1, move 2, link 4). Ctrl and Shift link, Ctrl copies,
// otherwise move; when the source does not allow that effect, Allowed is
// returned unchanged.
constexpr uint32_t DropEffectCopy = 1;
constexpr uint32_t DropEffectMove = 2;
constexpr uint32_t DropEffectLink = 4;
uint32_t ChooseDropEffect(bool ctrl, bool shift, uint32_t allowed);

}  // namespace kov
