// The records of a compiled problem: problems, variables, equations and call
// records. A problem's variables and incidence elements are owned by its
// containers, and so are the records of its equation chain (Equations; the
// chain's links are plain pointers); an equation record owns its call, SUM,
// substance and DUPLICATE records through the links of their chains
// (core/Ownership.h); numbers are 1-based as the windows, documents and
// messages count them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/IntegrationRecords.h"
#include "core/Ownership.h"

namespace kov {

class TFluid;
struct TEquationRec;
struct TSumRecord;
struct TDuplicateAuxBlock;

constexpr int MaxVariablesLimit = 12000;
constexpr int NameHashSlots = 16000;
constexpr int MaxHeaderArguments = 300;
constexpr int MaxIntegrations = 15;

// Display format of a value: kind byte and digit count.
// Kinds (TFormatKind of core/Numbers.h): 0 exponential, 1 fixed, 2 hidden
// (first-letter default only), 3 automatic, 4 string, 5 engineering, 6 time.
struct TDisplayFormat {
  uint8_t Kind = 3;
  int16_t Digits = 3;
};

struct TRect16 {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// One is made for every variable of a problem (up to MaxVariablesLimit), so
// the fields go from the largest to the smallest and the record packs without
// holes.
struct TVariableRec {
  std::string Name;            // as typed at its first use, subscript included
  std::string Units;
  std::string Key;             // upper-case name: the hash key
  Extended Value = BlankValue;
  Extended Guess = 1;
  Extended Lower = -InfinityValue;
  Extended Upper = InfinityValue;
  Extended Uncertainty = BlankValue;
  Extended SavedValue = BlankValue;
  TDisplayFormat Format;
  int16_t FirstUse = 0;        // place in UnknownList; 0 unused; -1 fixed by a constant
  int16_t GuessLink = 0, LowerLink = 0, UpperLink = 0;
  int16_t SubscriptWord = -32766;
  int16_t ReservedWord = 0;
  int16_t DisplayStyle = 1;    // 0 not shown in the solution window
  int16_t RenumberWord = 0;
  int16_t FirstBlock = 0;      // block decomposition work field
  int16_t CommonLink = 0;      // main-program variable shared through $COMMON
  int16_t UncertaintyOrder = -32760;
  int16_t UncertaintyMark = 0;
  int16_t Partner = 0;         // complex mode: the other part
  int16_t IntegralTableWord = 0;
  int16_t TableMark = 0;       // shared work field (see the compile driver and blocking)
  // Place in KeyVariableOrder (main program); 0 none. Documents keep it.
  int16_t KeyVariable = 0;
  uint8_t InIncidence = 0;     // work flag of the block decomposition
  uint8_t IsString = 0;
  uint8_t AutoUnits = 0;       // units filled in by the units check
  uint8_t RelativeUncertainty = 0;
  uint8_t UncertaintyByte = 0;
  uint8_t ImaginaryPart = 0;   // complex mode: 1 for the "_i" part
};

// One call that needs more than the evaluation stack.
struct TCallRecord {
  std::string Name;            // at most 30 characters
  int32_t Kind = 0;            // RoutineTable index; -3 built-in/outside; -20 own header
  int32_t ArgWordsKept = 0;
  int32_t Reserved = 0;
  std::vector<int32_t> Words;  // argument words: 0 starts an argument, -1 adds an element
  int32_t ArgumentNumber = 0;
  std::array<int16_t, 301> ArgumentSizes{};  // [k] values of argument k
  TOwningLink<TCallRecord> Next;
};

// The last record of a call chain, kept while records are appended so that
// an equation of many calls does not walk its chain for each. A copied record
// starts without it (its chains are copied anew).
struct TCallChainEnd {
  TCallRecord* Record = nullptr;
  TCallChainEnd() = default;
  TCallChainEnd(const TCallChainEnd&) noexcept {}
  TCallChainEnd& operator=(const TCallChainEnd&) noexcept {
    Record = nullptr;
    return *this;
  }
};

// What only some statements have: string literals, call, substance,
// integral, SUM and DUPLICATE records, the Module a statement calls and the
// labels and jumps of a routine's statements. It is made when a statement first needs it (TEquationRec::More),
// so that an ordinary equation carries one pointer for all of it.
struct TEquationExtras {
  std::vector<int32_t> Strings;          // StringConstants index of each literal (operand -5)
  TOwningLink<TFluid> FluidObjects;      // property-call substances in call order
  TOwningLink<TCallRecord> FunctionCalls;  // codes 208 and 255, in code order
  TOwningLink<TCallRecord> ListCalls;    // code 233 and the list functions
  TCallChainEnd FunctionCallsEnd, ListCallsEnd;  // where the next call record goes
  TOwningLink<TIntegralObj> Integrals;  // integral-function occurrences in code order
  TOwningLink<TSumRecord> SumRecords;
  TOwningLink<TDuplicateAuxBlock> AuxBlock;  // DUPLICATE information of the first copy
  // Statements of Functions and Procedures (set by the routine compiler, not
  // owned): where a GOTO record continues (nullptr ends the routine), and the
  // two branches of an IF record (IfTargets is 1 on such a record).
  TEquationRec* GotoNext = nullptr;
  TEquationRec* IfThen = nullptr;
  TEquationRec* IfElse = nullptr;
  int32_t ModuleCall = 0;                // the Module called (its problem number)
  int32_t IfTargets = 0;
  int32_t Label = 0;
};

// One is made for every statement compiled (many thousands in a large text);
// the fields go from the most to the least aligned so that the record packs
// without holes, and what few statements need is in TEquationExtras.
struct TEquationRec {
  Extended Residual = BlankValue;
  Extended Scale = 0;
  Extended RelativeResidual = BlankValue;
  std::string Text;                      // the statement as compiled
  std::vector<Extended> Constants;       // operand -1 takes them in order
  std::vector<int32_t> ConstantUnits;    // StringConstants index of each constant's units, or 0
  std::vector<int32_t> Code;             // postfix code words; Code[0] is position 1
  // Made on first use by More(); a copied record starts without it.
  TOwningLink<TEquationExtras> Extras;
  TEquationRec* Next = nullptr;
  int32_t StartPos = 0;                  // character position in the equations text
  int32_t EndPos = 0;
  int32_t LineNumber = 0;
  int32_t BlockNumber = 0;               // -32766 assigned; -1,-2.. solved singly
  int32_t EvaluatorWord = 0;
  int32_t EvaluationCount = 0;
  int16_t UnitsWord1 = 0;                // units-check state
  int16_t UnitsWord2 = 0;                // units-check result
  // A library text's statement (compiled while the library loaded): the
  // library's number in LibraryTextNames() (core/StatementPlace.h), 0 for a
  // statement of the equations text. Such a statement stands in no window:
  // StartPos and EndPos are -1, LineNumber is the library's line (0 unknown).
  int16_t LibraryText = 0;
  uint8_t Solved = 0;                    // needs no solving
  uint8_t CheckUnits = 1;
  uint8_t DuplicateLoop = 0;
  uint8_t FrontEnd = 0;                  // no place of its own in the equations window
  uint8_t DiagramMarker = 0;
  uint8_t SolveAtOnce = 1;
  uint8_t ImaginaryResult = 0;           // complex mode: 0 real, 1 imaginary, 2 CALL record
  uint8_t RealPartFirst = 0;
  uint8_t ImaginaryPartFirst = 0;
  uint8_t LoneVariableSide = 0;          // 1: the left side is one variable alone, 2: the right side

  // The statement's extras, made now if it has none (throws std::bad_alloc).
  TEquationExtras& More();
  // Read without making them: no literals, an empty chain, or 0, when there
  // are none.
  const std::vector<int32_t>& Strings() const { return Extras ? Extras->Strings : NoStrings; }
  TFluid* FluidObjects() const { return Extras ? Extras->FluidObjects.get() : nullptr; }
  TCallRecord* FunctionCalls() const { return Extras ? Extras->FunctionCalls.get() : nullptr; }
  TCallRecord* ListCalls() const { return Extras ? Extras->ListCalls.get() : nullptr; }
  TIntegralObj* Integrals() const { return Extras ? Extras->Integrals.get() : nullptr; }
  TSumRecord* SumRecords() const { return Extras ? Extras->SumRecords.get() : nullptr; }
  TDuplicateAuxBlock* AuxBlock() const { return Extras ? Extras->AuxBlock.get() : nullptr; }
  TEquationRec* GotoNext() const { return Extras ? Extras->GotoNext : nullptr; }
  TEquationRec* IfThen() const { return Extras ? Extras->IfThen : nullptr; }
  TEquationRec* IfElse() const { return Extras ? Extras->IfElse : nullptr; }
  int32_t ModuleCall() const { return Extras ? Extras->ModuleCall : 0; }
  int32_t IfTargets() const { return Extras ? Extras->IfTargets : 0; }
  int32_t Label() const { return Extras ? Extras->Label : 0; }
  static const std::vector<int32_t> NoStrings;  // what Strings() gives without extras
};

// One element of the sparse incidence matrix of a problem's unsolved
// equations (rows) and unknowns (columns); the solver keeps the Jacobian and
// its LU factors in the same elements (solver/Blocking.h, solver/Newton.h).
// The extended value comes first so that the record packs into 48 bytes.
struct TIncidenceElement {
  Extended Value = 0;         // Jacobian entry; after factorisation the L or U factor
  int32_t Row = 0;            // slot of the row (equation)
  int32_t Column = 0;         // slot of the column (unknown)
  int32_t NextInRow = 0;      // next element of the same row
  int32_t NextInColumn = 0;   // next element of the same column
  int32_t Variable = 0;       // variable of the column; 0 for a fill-in element
  TEquationRec* Equation = nullptr;  // equation of the row; nullptr for fill-in
};

// Where one element of an incidence store lives: E[k]->Field and E[k].get()
// read as they would through an owning pointer.
class TIncidenceRef {
 public:
  TIncidenceRef(TIncidenceElement* e = nullptr) : Element(e) {}
  TIncidenceElement* operator->() const { return Element; }
  TIncidenceElement& operator*() const { return *Element; }
  TIncidenceElement* get() const { return Element; }
  explicit operator bool() const { return Element != nullptr; }
  // The element leaves the problem's lists for good; its place in the store
  // is given back when the store is cleared.
  void reset() { Element = nullptr; }

 private:
  TIncidenceElement* Element;
};

// The incidence elements of one problem, numbered from 1 (index 0 is never
// an element). They are placed in a few large blocks that grow with the
// problem, not allocated one by one, and an element stays where it is while
// others are added (the solver holds addresses across fill-in).
class TIncidenceStore {
 public:
  TIncidenceStore() = default;
  TIncidenceStore(TIncidenceStore&&) noexcept = default;
  TIncidenceStore& operator=(TIncidenceStore&&) noexcept = default;

  // A new element with every field zero; its index is size() - 1.
  TIncidenceElement* Add();
  // Makes room for N more elements in one block.
  void Reserve(size_t n);
  void clear();
  size_t size() const { return Index.size(); }
  bool empty() const { return Index.empty(); }
  TIncidenceRef& operator[](size_t k) { return Index[k]; }
  const TIncidenceRef& operator[](size_t k) const { return Index[k]; }
  TIncidenceRef* data() { return Index.data(); }
  const TIncidenceRef* data() const { return Index.data(); }

 private:
  struct TFreeBlock {
    void operator()(TIncidenceElement* p) const;
  };
  std::vector<TIncidenceRef> Index;
  std::vector<std::unique_ptr<TIncidenceElement, TFreeBlock>> Blocks;
  size_t BlockUsed = 0;
  size_t BlockSize = 0;
};

// What the problem is: the main program or one Module/Subprogram as compiled
// from the equations text.
// One entry of a problem's name index: the hash of a variable's whole key
// and the NameHash slot that holds it (0: the entry is empty).
struct TNameIndexEntry {
  uint32_t Hash = 0;
  int16_t Slot = 0;
};

struct TProblemModel {
  std::string Name;
  std::string UpperName;
  uint8_t Library = 0;
  // A Module or Subprogram of a library text: that library (full path) and
  // its help file; MadeByLibraryLoad marks one (re)defined by the load in
  // progress.
  std::string LibraryFile;
  std::string LibraryHelpFile;
  uint8_t MadeByLibraryLoad = 0;
  uint8_t Active = 0;
  uint8_t ColonForm = 1;
  uint8_t CalledAsModule = 0;
  uint8_t IsSubprogram = 0;
  uint8_t Private = 0;
  int16_t ProblemNumber = 0;
  int16_t CallerNumber = 0;
  // The header and its arguments.
  std::string HeaderText;
  int16_t InputCount = 0;
  int16_t OutputCount = 0;
  std::array<int16_t, MaxHeaderArguments + 1> ArgumentVars{};
  std::array<int16_t, MaxHeaderArguments + 1> OutputVars{};
  int32_t TextStart = 0;
  int32_t TextEnd = 32766;
  // Carried in the problem's record of the document and not otherwise used.
  std::array<uint8_t, 7> DocFlags{};                          // [1..6]
  std::array<int16_t, 7> DocCodes{};                          // [1..6]
  std::array<Extended, 7> DocValues{BlankValue, BlankValue, BlankValue, BlankValue,
                                    BlankValue, BlankValue, BlankValue};  // [1..6]
  uint8_t DefinitionClosed = 0;
  uint8_t Unbalanced = 0;
  uint8_t DefinedInText = 0;
  uint8_t HasEquations = 0;
  // Variables, owned here: [1..VariableCount]; [0] unused.
  int16_t VariableCount = 0;
  std::vector<std::unique_ptr<TVariableRec>> Variables;
  std::vector<int16_t> NameHash;             // [1..16000]; 0 empty, < 0 deleted
  std::vector<int32_t> NameHashStamps;       // the key hash of each filled slot (VarTable)
  // Look-up index of NameHash kept by VarTable (open addressing on a hash of
  // the whole key: the key's hash and its slot) and, per slot, the slot from
  // which to look on for an empty one (0: the next slot). Cleared together
  // with NameHash.
  std::vector<TNameIndexEntry> NameIndex;
  int32_t NameIndexCount = 0;
  std::vector<int16_t> NameHashNextFree;
  // Equations: the chain, and the owner of every record linked in it.
  TEquationRec* EquationList = nullptr;
  TRecordStore<TEquationRec> Equations;
  TEquationRec* ProblemEquation = nullptr;
  int16_t EquationsToSolve = 0;
  int32_t IntegrationCount = 0;
  // [1..IntegrationCount] one per integration variable, and the order in
  // which they are stepped; [0] unused.
  std::array<TIntegrationRec, MaxIntegrations + 1> Integrations;
  std::array<int32_t, MaxIntegrations + 1> IntegrationOrder{};
  int16_t DisplayCount = 0;
  std::vector<int16_t> DisplayList;          // [1..DisplayCount]
  // Calls of this problem and the variables it shares through $COMMON.
  int16_t CallSiteCount = 0;
  std::vector<std::string> CallTexts;
  TOwningLink<TCallRecord> OwnCall;
  std::vector<int32_t> CommonVars;
  uint8_t ComplexMode = 0;
  uint8_t UpdateGuessesFlag = 0;
};

// Every header argument unset: no call has been solved yet.
constexpr std::array<Extended, MaxHeaderArguments + 1> BlankArgumentValues() {
  std::array<Extended, MaxHeaderArguments + 1> a{};
  a.fill(BlankValue);
  return a;
}

// What the solver works with while it solves the problem.
struct TSolveWork {
  int16_t UnknownCount = 0;
  std::vector<int16_t> UnknownList;          // [1..UnknownCount]
  // Block decomposition, [1..]; the heads index Incidence (0 = none).
  int16_t BlockCount = 0;
  int16_t BlocksDone = 0;
  std::vector<int32_t> RowHeads;
  std::vector<int32_t> ColumnHeads;
  std::vector<uint8_t> RowMarks;
  std::vector<int16_t> BlockEnds;            // [0..BlockCount]
  int16_t BlockFirstRow = 0;
  int16_t BlockLastRow = 0;
  int32_t CurrentBlock = 0;
  int32_t WorkRows = 0;
  // Incidence elements of the block decomposition and the Newton solver;
  // index 0 is never used.
  TIncidenceStore Incidence;
  // Newton iteration of the current block.
  int32_t Iteration = 0;
  Extended LargestResidual = 0;
  Extended PreviousResidual = 0;
  Extended LargestChange = 0;
  int32_t LargestChangeVar = 0;
  // Calls solved as a Module/Subprogram: their count and the inputs and
  // outputs of the last one ([1..InputCount], then the outputs).
  int32_t CallCount = 0;
  // Milliseconds spent solving those calls (restarts with the count).
  int32_t CallTimeMs = 0;
  std::array<Extended, MaxHeaderArguments + 1> ArgumentValues = BlankArgumentValues();
};

// What the windows remember of the problem.
struct TWindowMemory {
  int16_t FormatHeaderPos[2] = {0, 0};
  int16_t FormatEndPos[2] = {0, 0};
  uint8_t FormatSelected = 0;
  uint8_t FormatEndSelected = 0;
};

struct TProblemRec {
  TProblemModel Model;
  TSolveWork Work;
  TWindowMemory Window;

  TVariableRec* Var(int n) const {
    return n >= 1 && n <= Model.VariableCount ? Model.Variables[n].get() : nullptr;
  }
};

}  // namespace kov
