// The equations text inside a document: how it is taken from the editor with
// the settings that travel in it as directives appended at its end (the
// equations excluded from the units check, the working folder, the
// protection password), and how a text read from a file is put back.
#pragma once

#include <string>
#include <vector>

#include "core/PasswordHash.h"

namespace kov {

// The directives appended to the text of a binary document, in this order;
// each only when it has something to say.
std::string NoUnitCheckDirective(const std::vector<std::string>& list);
// The protection directive holds the password's hash ("{$PW$ #H1$...}");
// older documents held the password itself, which reading still accepts.
std::string ProtectionDirective(bool isProtected, const std::string& storedHash);
// The document's protection password is kept as its salted hash in text
// form (Workspace.Document.ProtectPassword); these set and check it.
void SetProtectionPassword(const std::string& password);
bool ProtectionPasswordMatches(const std::string& typed);

// The text to store for the current editor text: for a binary document the
// directives are appended, and the text is rich when the document's styles
// still apply to the editor's text and hold highlighting (Rich), else plain.
std::string GetEquationsText(bool binaryDocument);

// Puts a text read from a file into the equations editor (or, with Merge,
// inserts it at the caret), as the reader does it: a "{$DS" prefix of a plain
// text document is removed (setting the file's decimal separator), a rich
// text becomes its plain text (its styles are kept for the next save),
// OldLineBreaks adds a line feed after every carriage return lacking one.
// Zero bytes at the end (the terminator of a plain text document) are not
// part of the text; a zero inside it is kept, so that a text reads back as
// it was saved.
// False, with message 399, when a merge would exceed the editor's limit.
bool PutEquationsText(const std::string& stored, bool merge, bool oldLineBreaks);

// Find their directive in the editor's text, remove it and apply it.
// The protection's body is a hash, or (older documents) the password itself
// of at most 30 characters, which is hashed at once.
void ReadProtectionDirective();
TPasswordHash ProtectionPasswordOf(const std::string& body);
void ReadFolderDirective();
void ReadNoUnitCheckDirective();
// After the check compile of an opened document: the older form of the list
// of equations excluded from the unit check, "{$NC$" with the equations'
// numbers and "}", is taken out of the equations text and those equations are
// excluded (the list then keeps their texts). True when there was one.
bool ConvertNumberedNoUnitCheck();

// A line feed after every carriage return that has none.
std::string ConvertLineBreaks(const std::string& text);
// The text with every line ended by carriage return and line feed, as the
// files store it: a lone line feed or a lone carriage return becomes both.
std::string CrLfLineBreaks(const std::string& text);

// Finds "{$xx$" in Text, removes it up to and including the next "}" (the
// rest of the text when no "}" follows) and returns what stood between them.
// False when the directive is absent.
bool CutDirective(std::string& text, const std::string& opener, std::string& body);

}  // namespace kov
