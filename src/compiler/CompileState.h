// The state of a compilation: the text being read and the statement being
// translated, the records made so far, the open procedural blocks (IF,
// REPEAT, DUPLICATE), the user routines, and the flags that say what kind of
// compile runs. The compile driver starts each pass from it; the reset frees
// everything it owns. (The record being compiled, the routine table and the
// Check flag are read by the layers below and live in the workspace and the
// run state.)
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/Duplicate.h"        // TDuplicateRec
#include "compiler/Routines.h"         // TLocalUnitsRec
#include "compiler/StatementReader.h"  // TStatementReaderState, TCommentRec
#include "compiler/Statements.h"       // TIfBlockRec
#include "core/Ownership.h"            // TRecordStore, TOwningLink
#include "core/Records.h"              // TEquationRec
#include "core/Settings.h"             // TUnitSystem
#include "core/WorkspaceState.h"       // TCurrentProblemScope

namespace kov {

class TFluid;
struct TExternalRoutine;

// The compiled equations of one pass may take this many 4-byte words (some
// 200 MB). A problem at the variable limit with a hundred-term sum in every
// equation needs about a fifth of it (a term takes some 9 to 12 words).
constexpr int64_t MaxCompiledWords = 50'000'000;

// Index of the compiled-equation cache: records by text in chain order, and
// the predecessor of each record so that one can be taken out in constant time.
struct TCacheIndex {
  TEquationRec* Head = nullptr;  // the head the index was built for
  std::unordered_map<std::string, std::deque<TEquationRec*>> ByText;
  std::unordered_map<TEquationRec*, TEquationRec*> Prev;
  void Clear() {
    Head = nullptr;
    ByText.clear();
    Prev.clear();
  }
};

// A property call whose parentheses are still open while the statement is
// translated (see ChainPropertyObject).
struct TOpenPropertyCall {
  TFluid* Obj;
  const std::string* Text;
  size_t Tail;  // characters after the call's ")"
};

struct TCompileState {
  // ---- What kind of compile runs
  bool CompileOnly = false;
  // 1 or 2 during a pass.
  int32_t CompilePass = 1;
  // Set by any step of pass 1 that changes how earlier statements compile: the
  // whole text is then compiled a second time and pass 1 does not solve.
  bool RecompileNeeded = false;
  // Set by the New Parametric Table command around its check compile.
  bool NewTableCompile = false;
  // Set during the pass of a check compile that shows no counts: the check
  // that opening a document, Variable Information, the Formatted Equations
  // window and the like run before they show something. What such a check
  // cannot decide yet ends it silently.
  bool SilentCheck = false;
  // While set (a variable-name check outside a compile), a subscript that names
  // a variable without a fixed value passes as valid syntax: no variable is
  // created and no second compile pass is asked for.
  bool SubscriptSyntaxOnly = false;
  // While set (an expression of a macro or of the calculator, a name a
  // macro command gives), a name in a subscript stands for the value its
  // variable holds now, whatever set it: the index is read as the
  // equations read it, and X[k+1] with k = 2 is X[3].
  bool SubscriptsFromValues = false;
  // Set when a check in batch mode left the statistics line in ErrorText
  // (ErrorCode 100) instead of showing it.
  bool CountsTextInErrorText = false;
  // The $CHECKUNITS state that new equations copy (1 = units are checked).
  int32_t CheckUnitsState = 1;
  // An equation asked for array dimensions (NARRAYROWS, NARRAYCOLUMNS, UNITSOF$).
  bool ArrayDimsUsed = false;
  // Counter handed to the immediate solve of one-unknown statements.
  int32_t ImmediateSolveCounter = 0;
  // The $DOLAST block: collected statements solved after a successful solve.
  bool DoLastPass = false;
  bool DoLastPresent = false;
  bool DoLastOpen = false;
  // Each collected statement with the line it stands on and, unless a
  // comment was cut out of it, its place in the text: its errors name and
  // select it when the block is compiled after the solve.
  struct TDoLastLine {
    std::string Text;
    int32_t Line = 0;
    int32_t StartPos = -1, EndPos = -1;
    std::vector<TStatementSegment> Segments;
  };
  std::vector<TDoLastLine> DoLastLines;
  // The include directives met by the pass ("$Include " + name, line number).
  std::vector<std::pair<std::string, int32_t>> IncludeList;

  // ---- Conditional directives ($IF, $IFNOT, $ELSE, $ENDIF; compiler/Preprocessor)
  // 1 while the text being read is compiled; 0 inside a false branch.
  uint8_t ConditionalActive = 1;
  // One entry per open $IF/$IFNOT: its upper-case text without "$" and the
  // branch state (0 or 1).
  std::vector<std::pair<std::string, uint8_t>> ConditionalStack;
  // $IF/$IFNOT met inside skipped text and not yet closed.
  int32_t SkippedIfDepth = 0;
  // Statements of the main program skipped by a false branch.
  std::vector<std::string> SkippedIfEquations;
  // A condition depends on the table run: Solve Table compiles every run.
  bool TableRunDependent = false;

  // ---- Work that directives leave for later (compiler/Directives, DataExchange)
  // The text of $INTEGRALTABLE (cleared at the start of pass 1 only), and
  // where the directive stands: an error of its table selects it.
  std::string IntegralTableRequest;
  int32_t IntegralTableStartPos = 0;
  int32_t IntegralTableEndPos = 0;
  int32_t IntegralTableLineNumber = 0;
  // Queued $EXPORT requests (upper-case text after the word).
  std::vector<std::string> ExportList;
  // Queued $SAVELOOKUP (object 1) and $SAVETABLE (object 2) requests.
  std::vector<std::pair<std::string, int32_t>> SaveLookupList;
  // $BOOKMARK names with their lines (read by the equations window's menus).
  struct TBookmarkRec {
    std::string Name;
    int32_t Line = 0;
    int32_t Position = -1;
    uint8_t Flag = 0;
  };
  std::vector<TBookmarkRec> Bookmarks;
  // Fluids named by $REFERENCE: upper-case name and the reference state; a
  // negative state marks an entry not met again in the current compile.
  std::vector<std::pair<std::string, int32_t>> ReferenceStateList;

  // ---- Reading the text (StatementReader)
  // Copy of the equations text for the pass (freed at its end).
  std::string EquationTextBuffer;
  // Length of that text plus one.
  int32_t EquationTextLength = 1;
  // Where the reader stands, and the parts of the statement it is assembling.
  TStatementReaderState Reader;
  // Character positions (0-based) of the first and last character of the
  // statement being compiled; -1 for a statement made from the Diagram window.
  int32_t StatementStartPos = 0;
  int32_t StatementEndPos = 0;
  // 1-based line number of the statement.
  int32_t StatementLineNumber = 0;
  // Lines joined by "&" into the current statement.
  int32_t ContinuationCount = 0;
  // True while the statement handed to CompileStatement is the remainder of a
  // line after a statement separator (its line was counted already).
  bool StatementFromPending = false;
  // The statement came from the Diagram window.
  bool StatementFromDiagram = false;
  // 1 while statements come from an included text file or a library file.
  bool IncludedTextActive = false;
  // Set once the text is exhausted outside any definition: statements then come
  // from DiagramStatements.
  bool DiagramStatementsOpen = false;
  // Statements the Diagram window contributes, each with the number of its hide
  // variable (-1 none); filled by the diagram inputs, read by ReadStatement.
  std::vector<std::pair<std::string, int>> DiagramStatements;

  // ---- Comments
  // 0 outside comments, 1 inside a brace comment, 2 inside a double-quote comment.
  uint8_t CommentState = 0;
  // Units text found in square brackets at the start of a comment, and the line.
  std::string CommentUnitsText;
  int32_t CommentUnitsLine = 0;
  // The comments of the compiled text, read by the formatted-equations window.
  std::vector<TCommentRec> CommentList;
  // The comments of the previous compile whose display flags were set.
  std::vector<TCommentRec> KeptComments;

  // ---- The statement being translated (Translate)
  // Entry 0 is the statement as it came in; the following entries hold the
  // contents of its string literals in order while they are hidden.
  std::vector<std::string> QuotedTextStash;
  // Where the statement being translated stands: its text position and end
  // position in the equations text and its line (set by TranslateEquation).
  int TranslateTextPos = 0;
  int TranslateEndPos = 0;
  int TranslateLine = 0;
  // Index in the statement text of the name being translated.
  int TranslateNamePos = 0;
  // Where the statement being compiled stands, for the records that the
  // procedural statements make.
  int32_t RecordStatementStart = -1;
  int32_t RecordStatementEnd = -1;
  int32_t RecordStatementLine = -1;
  // While set (by the list-function, outside-function and user-Function
  // translators), or while CallExpansion is set, a range subscript X[a..b]
  // expands into its elements. Cleared at the start of every statement.
  bool ArrayRangeAllowed = false;
  // Set by the call expansions while they translate the statements they make.
  bool CallExpansion = false;
  // The CALL being expanded: its procedure, the output the statement being
  // translated wants and the number of outputs.
  TExternalRoutine* ExpandingProcedure = nullptr;
  int ExpandingWanted = 0;
  int ExpandingOutputs = 0;
  // Set while the statements that the procedural-statement translation makes are
  // translated: label numbers above 30000 are accepted.
  bool GeneratedLabelsAllowed = false;
  // While set, a CALL translates the statements it generates for string outputs.
  bool StringOutputCall = false;
  // Texts the translator reads after the current one when it meets character 194.
  std::deque<std::string> QueuedTexts;
  // Complex mode of the problem the statement belongs to: the CALL dispatch
  // switches it off while it translates a call, but an inline Module call must
  // know it.
  uint8_t StatementComplexMode = 0;
  // Names given by $REAL: variables treated as real numbers (their imaginary
  // part starts at 0). Emptied by each $REAL and by the workspace reset.
  std::vector<std::string> ComplexVarNames;
  // The property calls of the statement whose parentheses are still open,
  // and the record they belong to.
  std::vector<TOpenPropertyCall> OpenPropertyCalls;
  const TEquationRec* OpenPropertyCallsOwner = nullptr;

  // ---- Character sets of the translator
  // Built from DecimalSeparator/ListSeparator by BuildTranslatorCharSets (the
  // accessors rebuild them when the separator changed).
  // chr(193) ")(,+-=*/" chr(192) "^:"; the code of an operator is its place 1..12.
  std::string OperatorChars;
  // " =+-*/^(){},:;[]" + chr(192) + CR + '"'.
  std::string TokenDelimiters;
  // " =+-*/^(){},:;" + chr(192) + CR + '"'.
  std::string NameDelimiters;
  // "0123456789" + the decimal separator.
  std::string NumberChars;
  char CharSetsBuiltFor = 0;  // the decimal separator the sets were built for
  // The code of each character below 194 as an operator (its place in
  // OperatorChars), 0 for the others: built with the sets.
  uint8_t OperatorCodeOf[256] = {};
  // Whether each character is one of TokenDelimiters: built with the sets.
  bool TokenDelimiterOf[256] = {};
  // The character pairs and single characters the syntax pass looks for, as
  // bits (compiler/Translate), for the list separator PairsBuiltFor (0: not
  // built yet).
  char PairsBuiltFor = 0;
  uint32_t PairFirst[256] = {};
  uint32_t PairSecond[256] = {};
  uint32_t PairAlone[256] = {};

  // ---- Equation records
  // The problem whose chain the record being compiled (CurrentEquation of the
  // workspace) was linked into (nullptr: detached).
  TProblemRec* CurrentEquationOwner = nullptr;
  // The record that was the last of the current chain before CurrentEquation was
  // linked behind it (nullptr when CurrentEquation heads the chain); lets a
  // statement take its own record out again without walking the chain.
  TEquationRec* PreviousEquation = nullptr;
  // Records of the previous compilation, waiting to be reused by an unchanged
  // statement (see PrepareCompiledEquationCache), and their index.
  TEquationRec* CompiledEquationCache = nullptr;
  TRecordStore<TEquationRec> CacheRecords;  // the owner of the cached records
  TCacheIndex CacheIndex;
  // A record keeps what its compile made of the unit system (a substance is
  // made once, with the basis and units then in force), so the cache is taken
  // over only under the units its records were made with: a Unit System change
  // (the dialog, a $UnitSystem line, a macro's UNITS) compiles them anew.
  // RecordsMadeUnits: those of the records made by the compile under way;
  // CachedRecordsUnits: those of the records now in the cache.
  TUnitSystem RecordsMadeUnits;
  TUnitSystem CachedRecordsUnits;
  // User-Function call records translated but not yet placed in the code
  // (top of the stack is the back).
  std::vector<TOwningLink<TCallRecord>> PendingCallRecords;
  // The substance object of the last property call of the statement.
  TFluid* LastFluidObject = nullptr;
  // While set, one statement is compiled into a record kept apart from the
  // problem's equation list (DetachedEquation).
  bool DetachedCompile = false;
  // The evaluation of a record that is only translated, never linked: set while
  // one expression is compiled outside the equation list (table formulas,
  // macro expressions, the calculator).
  TEquationRec* DetachedEquation = nullptr;
  std::unique_ptr<TEquationRec> DetachedRecord;  // its owner
  // Records made while no problem is current: linked nowhere, kept until the
  // compiled equations are cleared.
  TRecordStore<TEquationRec> UnlinkedRecords;
  // First variable (in number order) of each array base, per problem (see
  // FirstElementBefore).
  std::unordered_map<const TProblemRec*, std::unordered_map<std::string, int>> FirstElements;
  // The entry of FirstElements used last.
  struct TFirstElementEntry {
    const TProblemRec* Problem = nullptr;
    std::string Base;
    int* Entry = nullptr;
  } LastFirstElement;

  // ---- Procedural statements (IF, REPEAT)
  // The IF record translated last whose branches wait for the next statement.
  TEquationRec* PendingIfTargets = nullptr;
  // The IF translated last had an ELSE part.
  bool LastIfHasElse = false;
  // The condition record of the IF translated last.
  TEquationRec* LastIfCondition = nullptr;
  // Numbers of the REPEAT statements not yet closed by UNTIL, innermost last.
  std::vector<int32_t> RepeatStack;
  // REPEAT statements met in the current routine (widens the label range).
  int32_t RepeatCounter = 0;
  // The open block IFs, innermost last, and the number of the last one.
  int32_t IfBlockCounter = 0;
  std::vector<TIfBlockRec> IfBlockStack;

  // ---- DUPLICATE loops
  // The outermost open loop (nullptr when none is open); still set at the end of
  // the text means an END is missing (message 222).
  TOwningLink<TDuplicateRec> DuplicateChain;
  // The innermost open loop.
  TDuplicateRec* CurrentDuplicate = nullptr;
  // The innermost loop whose body is being expanded (nullptr outside an
  // expansion): the loops from DuplicateChain down to it enclose the statement
  // being compiled.
  TDuplicateRec* ExpandingDuplicate = nullptr;
  // An inner loop has been closed inside the current outermost loop.
  bool InnerLoopClosed = false;
  // Message 477 (DUPLICATE inside a Function or Procedure) was shown once.
  bool DuplicateWarningShown = false;
  // Copies and passes made by the expansions of the text, and the nesting of
  // the bound expressions being read (all limited).
  int64_t DuplicateCopiesMade = 0;
  int64_t DuplicatePassesRun = 0;
  int DuplicateBoundNesting = 0;
  // Size of the equations compiled in this pass, in 4-byte words (each code
  // word, four for each constant), and the size at which the pass stops with
  // message 75: copies of a long SUM would otherwise run for minutes and take
  // gigabytes before anything is solved. Tests lower the limit.
  int64_t CompiledWords = 0;
  // The code and constants of the statement being translated grow here, in
  // buffers kept from statement to statement; the record then gets them in
  // one allocation of the right size each (compiler/Translate).
  std::vector<int32_t> CodeBuffer;
  std::vector<Extended> ConstantBuffer;
  std::vector<int32_t> ConstantUnitBuffer;
  int64_t CompiledWordLimit = MaxCompiledWords;

  // ---- User routines (Function, Procedure)
  // "FuncProc " + index for each header, in text order.
  std::vector<std::string> RoutineOrder;
  // The units of the locals of the routines, kept across compiles.
  std::vector<TLocalUnitsRec> LocalVariableUnits;

  // ---- Modules and Subprograms
  // The Module or Subprogram being defined (nullptr none), and its number
  // (0 none).
  TProblemRec* ModuleBeingDefined = nullptr;
  int32_t CurrentModule = 0;
  // Makes the Module being defined current from its header to its END (or
  // to the end of the pass), and the problem before it current again then.
  std::unique_ptr<TCurrentProblemScope> InModuleBeingDefined;
  // The definition in progress: the main program's compiled-equation cache is
  // put aside while the Module's own previous records serve as the cache.
  TEquationRec* SavedMainCache = nullptr;
  TRecordStore<TEquationRec> SavedMainCacheRecords;
  bool MainCacheSaved = false;
  // Where the header of the Module being defined stands.
  int32_t ModuleHeaderStart = 0;
  int32_t ModuleHeaderEnd = 0;
  int32_t ModuleHeaderLine = 0;
  // Problems whose header was compiled in this pass (a second definition of
  // the same name is refused).
  std::set<int32_t> ModulesDefinedThisPass;
  // The number mode a $COMPLEX directive of this pass set for a problem (by
  // problem number), and whether statements of that problem were compiled
  // in it since: a problem computes in one mode throughout, so a later
  // directive that would switch it under those statements is refused.
  struct TComplexModeSet {
    uint8_t Mode = 0;
    bool StatementsSince = false;
  };
  std::map<int32_t, TComplexModeSet> ComplexModeSetThisPass;

  // ---- Locals of the routine being compiled
  // Each key of Locals[0..LocalIndexCount) of routine LocalIndexRoutine, with
  // its place: a routine with many locals (a SUM over array elements) finds
  // each one without reading all the others. Brought up to date on use;
  // LocalIndexRoutine 0 (when the locals are cleared) rebuilds it.
  std::unordered_map<std::string, int32_t> LocalIndex;
  int32_t LocalIndexRoutine = 0;
  size_t LocalIndexCount = 0;
  std::string LocalIndexLastKey;  // the key of Locals[LocalIndexCount - 1]

  // Frees the records the compilation owns (cached, pending and detached
  // records, the DUPLICATE loops) and starts from nothing.
  void Reset() { *this = {}; }
};
extern TCompileState Compilation;

}  // namespace kov
