// The one place where the engine's single-byte Windows-1252 text meets Qt's
// Unicode. Every window and dialog converts through this pair.
#pragma once

#include <QString>

#include <string>

namespace kov {

// Windows-1252 bytes to Unicode. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters
// of the same value, so that every byte survives a round trip.
QString FromEngineText(const std::string& text);

// Unicode to Windows-1252: one byte per character (a surrogate pair is one
// character), so character positions stay the same; a character that
// Windows-1252 cannot hold becomes '?'.
std::string ToEngineText(const QString& text);
// The same, and the characters that became '?' (each once, in the order met)
// added to Lost: so that the user can be told what the text does not hold.
std::string ToEngineText(const QString& text, std::u32string& lost);

// The message that tells the user that characters typed or pasted into
// Where (for example "the equations") cannot be kept and became '?': the
// program's text (Windows-1252), naming the first few by code point.
std::string UnkeptCharactersMessage(const std::u32string& lost, const std::string& where);

// A file-system name (see File names in core/TextUtil.h) for a window, and a
// name from a file dialog or Qt for the program: the file system's UTF-8 both
// ways, so that no character of a folder's or file's name is lost. Never
// given the program's text: such a name passes TextFileName first.
QString FromFileName(const std::string& name);
std::string ToFileName(const QString& name);

// One byte and one code point (for callers that work character by character).
char32_t EngineCharToUnicode(unsigned char c);
char UnicodeToEngineChar(char32_t cp);  // '?' when not representable

}  // namespace kov
