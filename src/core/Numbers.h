// Number parsing and formatting: the one formatter that turns every shown
// number into text (driven by a TDisplayFormat), the family of parsers that
// read typed numbers, and the conversion of equation text between the two
// decimal-separator conventions. Both directions know the special values
// (BlankValue, InfinityValue, NotDefinedValue) and the locale's separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Globals.h"
#include "core/Records.h"  // TDisplayFormat

namespace kov {

// Kinds of TDisplayFormat as this unit reads them.
enum TFormatKind : uint8_t {
  fkExponential = 0,  // E: one digit, point, Digits decimals, exponent
  fkFixed = 1,        // F: Digits decimals
  fkHidden = 2,       // N: the owner does not show the value
  fkAutomatic = 3,    // A: F or E chosen by AutoFormat
  fkString = 4,       // S: the value is a StringConstants index
  fkEngineering = 5,  // G: exponent a multiple of 3
  fkTime = 6          // T: hours as h:mm (Digits 1) or h:mm:ss (Digits 2)
};

inline TDisplayFormat MakeFormat(uint8_t kind, int16_t digits) {
  TDisplayFormat f;
  f.Kind = kind;
  f.Digits = digits;
  return f;
}

// ---- Settings -------------------------------------------------------------
// Whether the integer digits of displayed numbers are grouped in threes: the
// ThousandsSeparator byte of Preferences (core/Settings.h).
bool DigitGroupingOn();

// Sets DecimalSeparator (',' for anything that is not '.'), GroupingChar and
// NumberSyntaxChars together.
void SetDecimalSeparator(char sep);

// ---- Formatting -------------------------------------------------------------
// The display text of X in Fmt ("infinity", "not defined" in automatic format,
// digit grouping when the preferences ask for it).
void FormatNumber(std::string& S, Extended X, TDisplayFormat Fmt);
std::string FormatNumber(Extended X, TDisplayFormat Fmt);
// FormatNumber without digit grouping: for texts that are read back.
void FormatNumberPlain(std::string& S, Extended X, TDisplayFormat Fmt);
std::string FormatNumberPlain(Extended X, TDisplayFormat Fmt);
// X in the automatic format with Digits significant digits of its own, for
// message texts whose numbers have a set number of digits (the automatic kind
// of FormatNumber takes AutoFormatDigits, not the format's digits).
std::string FormatAutomaticDigits(Extended X, int Digits);
// The formatter of every kind but automatic. A NaN gives "NaN" and sets
// ErrorCode 100 with ErrorText "Exception".
void FloatToText(std::string& S, TDisplayFormat Fmt, Extended X);
// Automatic choice of F or E with Digits significant digits.
void AutoFormat(TDisplayFormat& Fmt, int Digits, Extended X);
// The same choice for axis and scale labels.
void AutoAxisFormat(TDisplayFormat& Fmt, int Digits, Extended X);
// Groups the integer digits of S with GroupingChar (no-op when grouping is
// off or S holds "INF").
void InsertDigitGrouping(const std::string& S, std::string& Result);

// Plain renderings used by the formatter (no separator change, no grouping):
// X rounded to Decimals, and one digit + point + Decimals + "E+dd".
std::string FixedText(Extended X, int Decimals);
std::string ExponentialText(Extended X, int Decimals);

// ---- The user's locale --------------------------------------------------------
// The program shows and reads numbers with Settings.DecimalSeparator, never
// through the C library's locale: printf, strtod and strftime keep the "C"
// conventions, so files, batch output and macro logs are the same on every
// machine. A window toolkit sets the C library to the user's locale when it
// starts: the window program then calls AdoptUserLocaleNumbers, which keeps
// the locale's decimal separator for LocaleDecimalSeparator and puts the C
// library's numbers back to "C". Without that call (the batch programs) the
// separator is the one of the C library's locale in force, "." unless the
// program set another.
void AdoptUserLocaleNumbers();
char LocaleDecimalSeparator();

// ---- Parsing ----------------------------------------------------------------
// The text of S as ConvertReal-style reading takes it: trimmed, grouping
// characters dropped where they group digits, the decimal separator made a
// point. Under a decimal comma a text with a single point and no comma keeps
// the point as its decimal point (a number written elsewhere) unless the
// point is placed as grouping ("1.000", "12.345"; not "0.125", "6.5").
std::string NumberTextForReading(const std::string& S);
// Reads a number (grouping characters removed, the decimal separator taken,
// h:m:s accepted). Code 0 on success, else the 1-based position of the first
// bad character (or 1 for an empty text).
void ParseNumber(const std::string& S, Extended& X, int& Code);
// ParseNumber; true when Code is 0. X is written only then.
bool TryParseNumber(const std::string& S, Extended& X);
// Reads S as a number written with the decimal point "." and no grouping
// characters, whatever the program's decimal separator (h:m:s accepted): a
// number of a file meant to read alike under every locale. True on success;
// X is written only then.
bool TryParsePointNumber(const std::string& S, Extended& X);
// Reads a table cell or dialog field: "INF"/"-INF" accepted; failure gives
// BlankValue with OK false.
Extended TextToValue(const std::string& S, bool& OK);
// An unsigned decimal of at most 19 characters ("12", "0.5", "250.", not ".5")
// read exactly as TextToValue reads it; false for any other text.
bool ReadPlainDecimal(std::string_view s, Extended& x);
// N := the parsed number rounded to the nearest integer; OK on success.
void TextToInteger(const std::string& S, int& N, bool& OK);
// Decimal integer conversion, the text read as NumberTextForReading reads
// every typed number (grouping characters where they group digits dropped,
// whatever the grouping preference). A text that is not an integer gives OK
// false and 0.
int ParseInteger(const std::string& S, bool& OK);
// Reads and range-checks the text of an edit box. Kind: 1 Value > Lo;
// 2 Value >= Lo; 3, 6 Lo <= Value <= Hi; 4 Value <= Hi; 5 Lo < Value < Hi;
// 65 Lo <= Value < Hi; negative kinds always reject; others test nothing.
// A rejection beeps (ThrottledBeep) and gives OK false and Value 0; the window
// layer then focuses the box and selects its text.
void ReadEditNumber(const std::string& Text, Extended& Value, bool& OK, int Kind, Extended Lo,
                    Extended Hi);

// ---- Small text helpers -----------------------------------------------------
// Removes every GroupingChar character.
void RemoveThousandsSep(const std::string& S, std::string& R);
// Removes grouping characters only when S consists of NumberSyntaxChars and
// grouping characters alone.
void RemoveDigitGrouping(const std::string& S, std::string& R);
// With a decimal comma, the first '.' of S becomes ','.
void LocalizeDecimalPoint(const std::string& S, std::string& R);
// Decimal text of N cut to MaxLen characters.
void IntToShortStr(int N, std::string& S, int MaxLen);
// Trims blanks at both ends and keeps at most MaxLen characters.
void TrimShortString(std::string& S, int MaxLen);
// Converts equation text written with FileDecimalSeparator to DecimalSeparator
// (and the list and statement separators with it).
void ConvertDecimalSeparators(std::string& Text);
// Directive lines whose arguments are lists of names and numbers, so that
// their separators follow the decimal separator as equations do:
// dlNone for any other text, dlIntegralTable ("$INT..."), dlExchange
// ("$EXPORT", "$IMPORT"), dlCommon ("$COMMON"). Text[Dollar] is the "$".
enum TListDirective { dlNone, dlIntegralTable, dlExchange, dlCommon };
TListDirective ListDirectiveAt(std::string_view text, size_t dollar);
// True when a ":" followed by After on such a line is part of an argument
// (the step of an integral table, the format of an exported value such as
// "b:F2") rather than a statement separator.
bool DirectiveColonStays(TListDirective kind, char after);
// The neighbour test of ConvertDecimalSeparators at the 1-based position Pos.
bool IsBetweenNumberChars(int Pos, const std::string& S);

}  // namespace kov
