// Statement translation: the single entry that turns one statement into
// compiled records. Outside Functions and Procedures a statement is an
// equation. Inside a routine body the language is procedural (":=", labels,
// GOTO, RETURN, IF-THEN-ELSE, REPEAT-UNTIL, PRINT, CALL); every form is
// lowered to four kinds of records that the routine executor walks: ordinary
// assignment records, label-only records (no code), GOTO records (code -4 n)
// and IF records (IfTargets 1, with a then and an else branch).
//
// Label numbers: 1..30000 typed by the user; 30001 + 2k and 30002 + 2k the
// ELSE point and the end of block IF k; 32000 + n the top of REPEAT loop n;
// 32766 the end of the routine (RETURN); 99999 the record that closes every
// routine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/RoutineRecords.h"

namespace kov {

struct TProblemRec;
struct TEquationRec;

// When set, TranslateStatement hands every statement to it instead of
// translating it (the statement split can then be examined on its own).
using TStatementSink = void (*)(const std::string& text, int32_t startPos, int32_t endPos,
                                int32_t lineNo);
extern TStatementSink StatementSink;

// ---- Procedural state -------------------------------------------------------------
// An open block IF (the stack is Compilation.IfBlockStack, newest last).
struct TIfBlockRec {
  int32_t BlockNumber = 0;
  bool HasElse = false;
};
// Resets the procedural state at a FUNCTION or PROCEDURE header.
void ResetProceduralState();

// ---- The dispatch of one statement of the compile pass ------------------------------
// Handlers of statements that other units compile (MODULE and SUBPROGRAM
// headers, $COMMON declarations, DUPLICATE): each returns true when it
// consumed the statement. HeaderHandlers run after the FUNCTION and
// PROCEDURE headers and before the END of a routine; LateHandlers after the
// block-IF lowering.
using TStatementHandler = bool (*)(std::string& text, int32_t startPos, int32_t endPos);
extern std::vector<TStatementHandler> HeaderHandlers;
extern std::vector<TStatementHandler> LateHandlers;
// The CALL of something that is not a user Procedure (a Module or
// Subprogram, an outside procedure); Text is the part after "CALL ". Returns
// true when it took the call.
using TCallHandler = bool (*)(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo);
extern std::vector<TCallHandler> CallHandlers;

// Called by the compile pass for every statement before TranslateStatement:
// routine headers and END, the handlers above, and inside a routine the
// block-IF lowering. True when the statement was consumed.
bool CompileRoutineStatement(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo);

// Compiles one statement; StartPos/EndPos/LineNo locate it in the equations
// text (-1 for detached text). Failures set ErrorCode.
void TranslateStatement(std::string& text, int32_t startPos, int32_t endPos, int32_t lineNo);

// Compiles Text as a detached equation of the main program (an expression a
// command evaluates once, outside the equations): null, with the compile's
// error left in ErrorCode, when it does not compile to one. The compile
// state of the equations is left as it was.
std::unique_ptr<TEquationRec> CompileDetached(const std::string& text);

// Block IF lowering of one statement of a routine body; Handled = consumed.
void LowerIfBlock(std::string& text, bool& handled);
// The branches of the pending IF record take the record made last.
void LinkPendingIfTargets(TEquationRec*& targets);
// Condition rewriting: "(c)" with "=1" when c holds no relation.
std::string WrapCondition(const std::string& condition);
// Every relation becomes a call of the comparison function (code 199); the
// text ends with "=0". Negate: the IFNOT codes.
void RewriteCondition(std::string& text, bool negate);

// Error text (ErrorCode 100) for a statement kind that this version does not
// compile yet.
void ReportNotSupported(const std::string& what);

// Translates Text as a statement of the current routine (or the main program)
// and, inside a routine, chains the record made into the routine's body.
void TranslateRoutineEquation(std::string& text, bool generated);

}  // namespace kov
