// Equation records of the compiler: creation and linking (with the reuse of an
// unchanged equation from the previous compilation), the append operations the
// translator uses (code words, constants, string literals), call records, and
// the blank handling that runs on every statement before translation.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/CodeWords.h"
#include "core/CompileStats.h"
#include "core/Records.h"
#include "core/TextUtil.h"

namespace kov {

// ---- Globals ------------------------------------------------------------------
// The detached record leaves to the caller; DetachedEquation becomes nullptr.
std::unique_ptr<TEquationRec> TakeDetachedEquation();
// Frees the detached record; DetachedEquation becomes nullptr.
void FreeDetachedEquation();

// Volatile records carry "~" in front of their text and never match the cache.
constexpr char VolatileMark = '~';

// The text under which the user's exclusion of a statement from the units
// check is kept in the document: the statement without the volatile mark and,
// for the copy of a Module's statement in its caller, without the copy's
// "@n\k: " mark, so that it names the Module's own statement (the copies are
// made anew from it by every compile).
std::string UnitCheckExclusionText(const std::string& text);

// ---- Records ----------------------------------------------------------------------
// Creates CurrentEquation for the statement Text, or takes it over from
// CompiledEquationCache; true when the record was reused (its code is complete).
bool NewEquationRec(const std::string& text, int lineNumber);
// The first step of every statement: the current problem's ProblemEquation
// := CurrentEquation, so that the next record is linked behind the record made
// last. A CurrentEquation of another chain (another problem, a detached
// record) is not taken: the record then joins the end of the problem's chain.
void AnchorProblemEquation();
// Takes the first cached record whose text equals Text over into `into`
// (all fields), notes its variables as used; true when one was found.
bool ReuseCachedEquation(const std::string& text, TEquationRec* into);
// Makes the chain `head` the cache of the next compilation (indexed by text
// for the lookup); `records`, the owner of the chain's records, hands them to
// the cache, which owns them until they are reused or freed.
void SetCompiledEquationCache(TEquationRec* head, TRecordStore<TEquationRec>&& records);
// The owner of the cache's records.
TRecordStore<TEquationRec>& CompiledEquationRecords();
// Frees every record left in the cache.
void FreeCompiledEquationCache();
// Marks an equation so that it is translated again at the next compilation.
void MarkEquationVolatile(TEquationRec* e);

// ---- Ownership and freeing ------------------------------------------------------------
// The record e, made by NewEquationRec for the current problem, leaves the
// problem's records to the caller (a routine body takes its statements).
std::unique_ptr<TEquationRec> TakeEquationRecord(TEquationRec* e);
// Frees e, held by `owner`, with everything it owns (call records, substance
// objects, SUM records, DUPLICATE information); e becomes its successor.
void DisposeEquation(TEquationRec*& e, TRecordStore<TEquationRec>& owner);
// Frees a whole equation chain with `owner`, which holds its records; head
// becomes nullptr.
void DisposeEquationChain(TEquationRec*& head, TRecordStore<TEquationRec>& owner);
// Forgets the solution and the compiled equations. Mode 1 also drops the
// user routines, mode 2 keeps them.
void ClearSolution(int mode);

// ---- Appending -------------------------------------------------------------------
void EmitCodeWord(int32_t word);
void AddConstant(const std::string& unitsText, Extended value);
void AddStringLiteral(int32_t index);

// ---- Call records ---------------------------------------------------------------
// Creates a call record and pushes it in front of the chain Head.
TCallRecord* NewCallRecord(int32_t kind, const std::string& name, TOwningLink<TCallRecord>& head);
// Pushes a new call record on PendingCallRecords.
TCallRecord* PushPendingCall(int32_t kind, const std::string& name);
void AddCallArgument(TCallRecord* record, int32_t word);
// Append the record (and what it links) to the current equation's chain; a
// record that cannot be placed is freed.
void AppendFunctionCall(TOwningLink<TCallRecord> record);
void AppendListCall(TOwningLink<TCallRecord> record);
void AttachPendingCall();
void FreePendingCallRecords();

// ---- Blanks -------------------------------------------------------------------------
// Removes blanks and control characters before translation (error 9 or 244 for
// a blank between two names).
void CompactStatement(std::string& text);

// ---- Character sets of the translator -------------------------------------------
void BuildTranslatorCharSets();

// Upper case of one character of the program's text: how names compare, so
// that every letter with a capital in Windows-1252 (a..z, \xE0..\xFE but
// \xF7, \x9A, \x9C, \x9E, \xFF) is one letter whatever its case.
inline char UpperChar(char c) { return UpCase1252(c); }
const std::string& OperatorCharSet();
const std::string& TokenDelimiterSet();
const std::string& NameDelimiterSet();
const std::string& NumberCharSet();
// The tokeniser's reading of a name, for every scanner that looks for names
// in the equations: a name starts with a letter of the program's letter set
// (A-Z; "@" too where a Module's names allow it) and goes on up to a token
// delimiter, so that its later characters may be accented letters
// ("caf\xE9"), digits and the symbols "_$#%&!~.".
bool IsNameLetter(char c);
bool IsNameChar(char c);
// What ends a name in a statement as written, before the translation turns
// comparisons ("<", ">") and polar numbers ("3<45") into calls: the token
// delimiters, "<", ">", the polar separator and the quote.
std::string WrittenNameDelimiterSet();
// 1-based code of an operator character (0 when c is no operator); characters
// 194 and above are their own code.
// The same sets as tables by character, for the scans that test every
// character of a statement: whether it is a token delimiter, and its code as
// an operator below 194 (0 for none).
const bool* TokenDelimiterTable();
const uint8_t* OperatorCodeTable();

}  // namespace kov
