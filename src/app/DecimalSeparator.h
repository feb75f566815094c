// A document records the decimal separator it was written with ("." or ",").
// Read under the other separator, its equations text and its variable names
// are rewritten so that they mean the same under the reader's conventions:
// with "." arguments are separated by "," and statements by ";"; with ","
// arguments by ";" and statements by ":". Comments, strings and directive
// lines are left as they are, except the directives whose arguments are
// lists ($IntegralTable, $EXPORT, $IMPORT, $COMMON), converted like equations.
#pragma once

#include <string>

namespace kov {

// Rewrites Text, written with the other separator than Settings.DecimalSeparator,
// in place for Settings.DecimalSeparator (the direction follows from it: only
// two separators exist). The end of Text counts as its terminating zero; a
// zero byte inside Text ends the conversion there.
void ConvertTextSeparators(std::string& Text);
// The same for a program separator given explicitly ('.' or ',').
void ConvertTextSeparators(std::string& Text, char ProgramSeparator);

// A variable name written under the other separator: with "," in force every
// "," of the name becomes ";", with "." every ";" becomes ",".
void ConvertNameSeparators(std::string& Name, char ProgramSeparator);

// Reads the equations editor's text back as plain text into Buffer, at most
// BufferSize - 1 characters, and ends it with a zero byte (Buffer holds
// Length + 1 bytes). A document reader puts a rich text into the editor and
// takes it back through this so that the conversion sees plain text.
void PlainTextOfEditor(int& Length, std::string& Buffer, size_t BufferSize);

}  // namespace kov
