#include "compiler/EquationRecords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>

#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/Duplicate.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/RunState.h"
#include "core/StatementPlace.h"
#include "core/Settings.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/ProgramState.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"
#include "properties/Fluid.h"

namespace kov {

// ---- Character sets ----------------------------------------------------------------

namespace {
void EnsureCharSets() {
  if (Compilation.CharSetsBuiltFor != Settings.DecimalSeparator ||
      Compilation.OperatorChars.empty())
    BuildTranslatorCharSets();
}
}  // namespace

void BuildTranslatorCharSets() {
  const bool comma = Settings.DecimalSeparator == ',';
  const char list = comma ? ';' : ',';
  const char stmt = comma ? ':' : ';';
  Compilation.OperatorChars = std::string("\xC1)(") + list + "+-=*/\xC0^:";
  Compilation.TokenDelimiters = std::string(" =+-*/^(){}") + list + ":" + stmt + "[]\xC0\r\"";
  Compilation.NameDelimiters = std::string(" =+-*/^(){}") + list + ":" + stmt + "\xC0\r\"";
  Compilation.NumberChars = std::string("0123456789") + (comma ? ',' : '.');
  Compilation.CharSetsBuiltFor = Settings.DecimalSeparator;
  std::fill(std::begin(Compilation.OperatorCodeOf), std::end(Compilation.OperatorCodeOf), 0);
  for (size_t k = Compilation.OperatorChars.size(); k-- > 0;)
    Compilation.OperatorCodeOf[static_cast<unsigned char>(Compilation.OperatorChars[k])] =
        static_cast<uint8_t>(k + 1);
  std::fill(std::begin(Compilation.TokenDelimiterOf), std::end(Compilation.TokenDelimiterOf), false);
  for (const char c : Compilation.TokenDelimiters)
    Compilation.TokenDelimiterOf[static_cast<unsigned char>(c)] = true;
}

const std::string& OperatorCharSet() {
  EnsureCharSets();
  return Compilation.OperatorChars;
}
const std::string& TokenDelimiterSet() {
  EnsureCharSets();
  return Compilation.TokenDelimiters;
}
const std::string& NameDelimiterSet() {
  EnsureCharSets();
  return Compilation.NameDelimiters;
}
const std::string& NumberCharSet() {
  EnsureCharSets();
  return Compilation.NumberChars;
}

bool IsNameLetter(char c) {
  const char u = UpperChar(c);
  if (Program.LetterSet.empty()) return u >= 'A' && u <= 'Z';
  return u != '\0' && Program.LetterSet.find(u) != std::string::npos;
}

bool IsNameChar(char c) {
  if (c == '\0' || c == '\'' || c == '<' || c == '>' || c == '\xC0' || c == '\xC1') return false;
  if (!Settings.PolarSeparator.empty() && c == Settings.PolarSeparator[0]) return false;
  return !TokenDelimiterTable()[static_cast<unsigned char>(c)];
}

std::string WrittenNameDelimiterSet() {
  return TokenDelimiterSet() + "<>'\xC1" + Settings.PolarSeparator;
}

const bool* TokenDelimiterTable() {
  EnsureCharSets();
  return Compilation.TokenDelimiterOf;
}

const uint8_t* OperatorCodeTable() {
  EnsureCharSets();
  return Compilation.OperatorCodeOf;
}

// ---- The cache of the previous compilation ------------------------------------------

namespace {

TRecordStore<TEquationRec>& CacheRecords() { return Compilation.CacheRecords; }

TCacheIndex& CacheIndex() { return Compilation.CacheIndex; }

void RebuildCacheIndex() {
  TCacheIndex& ix = CacheIndex();
  ix.Clear();
  ix.Head = Compilation.CompiledEquationCache;
  TEquationRec* prev = nullptr;
  for (TEquationRec* e = Compilation.CompiledEquationCache; e; e = e->Next) {
    // The record made last now belongs to the cache: the next statement must
    // not be linked behind it.
    if (e == Workspace.CurrentEquation) Workspace.CurrentEquation = nullptr;
    ix.Prev[e] = prev;
    if (e->Text.empty() || e->Text[0] != VolatileMark) ix.ByText[e->Text].push_back(e);
    prev = e;
  }
}

void UnlinkFromCache(TEquationRec* e) {
  TCacheIndex& ix = CacheIndex();
  TEquationRec* prev = ix.Prev[e];
  TEquationRec* next = e->Next;
  if (prev) prev->Next = next;
  else Compilation.CompiledEquationCache = next;
  if (next) ix.Prev[next] = prev;
  ix.Prev.erase(e);
  ix.Head = Compilation.CompiledEquationCache;
  e->Next = nullptr;
}

}  // namespace

namespace {

bool SameUnits(const TUnitSystem& a, const TUnitSystem& b) {
  return a.System == b.System && a.Basis == b.Basis && a.TempScale == b.TempScale &&
         a.PressureUnit == b.PressureUnit && a.AngleUnit == b.AngleUnit && a.EnergyUnit == b.EnergyUnit;
}

}  // namespace

void SetCompiledEquationCache(TEquationRec* head, TRecordStore<TEquationRec>&& records) {
  Compilation.CachedRecordsUnits = Compilation.RecordsMadeUnits;
  CacheRecords().Absorb(std::move(records));
  Compilation.CompiledEquationCache = head;
  RebuildCacheIndex();
}

TRecordStore<TEquationRec>& CompiledEquationRecords() { return CacheRecords(); }

void FreeCompiledEquationCache() {
  DisposeEquationChain(Compilation.CompiledEquationCache, CacheRecords());
  CacheIndex().Clear();
}

void MarkEquationVolatile(TEquationRec* e) {
  if (!e) return;
  if (e->Text.empty() || e->Text[0] != VolatileMark) e->Text.insert(e->Text.begin(), VolatileMark);
}

bool ReuseCachedEquation(const std::string& text, TEquationRec* into) {
  if (!Compilation.CompiledEquationCache) {
    CacheIndex().Clear();
    return false;
  }
  if (!SameUnits(Compilation.CachedRecordsUnits, Settings.UnitSystem)) return false;
  if (CacheIndex().Head != Compilation.CompiledEquationCache) RebuildCacheIndex();
  auto& byText = CacheIndex().ByText;
  auto it = byText.find(text);
  if (it == byText.end() || it->second.empty()) return false;
  TEquationRec* found = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) byText.erase(it);
  // A record marked volatile after the index was built no longer matches.
  if (!found->Text.empty() && found->Text[0] == VolatileMark) return false;
  UnlinkFromCache(found);
  // The cached record's owned chains move to `into` with the rest.
  *into = std::move(*found);
  into->Next = nullptr;
  CacheRecords().Free(found);

  if (Workspace.CurrentRoutine == 0) {
    const std::vector<int32_t>& code = into->Code;
    for (size_t i = 0; i < code.size(); ++i) {
      const int32_t w = code[i];
      if (w == cwModuleArgsStart) break;
      if ((w == cwVariable || w == cwImaginaryVariable) && i + 1 < code.size()) {
        NoteVariableUse(code[i + 1], "");
        ++i;
      } else if (OperandHasArgument(w)) {
        ++i;
      }
    }
  }
  into->Solved = 0;
  return true;
}

// ---- Records ------------------------------------------------------------------------

std::unique_ptr<TEquationRec> TakeDetachedEquation() {
  Compilation.DetachedEquation = nullptr;
  return std::move(Compilation.DetachedRecord);
}

void FreeDetachedEquation() {
  Compilation.DetachedEquation = nullptr;
  Compilation.DetachedRecord.reset();
}

std::unique_ptr<TEquationRec> TakeEquationRecord(TEquationRec* e) {
  if (!e) return nullptr;
  if (Workspace.CurrentProblem && Workspace.CurrentProblem->Model.Equations.Holds(e))
    return Workspace.CurrentProblem->Model.Equations.Take(e);
  return Compilation.UnlinkedRecords.Take(e);
}

void AnchorProblemEquation() {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p || Compilation.DetachedCompile) return;
  const bool ours = Workspace.CurrentEquation &&
                    Workspace.CurrentEquation != Compilation.DetachedEquation &&
                    Compilation.CurrentEquationOwner == p;
  p->Model.ProblemEquation = ours ? Workspace.CurrentEquation : nullptr;
}

std::string UnitCheckExclusionText(const std::string& text) {
  size_t from = !text.empty() && text[0] == VolatileMark ? 1 : 0;
  // "@" Module number "\" call number ": " before a Module statement's copy.
  if (from < text.size() && text[from] == '@') {
    size_t i = from + 1;
    const auto digits = [&] {
      const size_t start = i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      return i > start;
    };
    if (digits() && i < text.size() && text[i] == '\\') {
      ++i;
      if (digits() && text.compare(i, 2, ": ") == 0) from = i + 2;
    }
  }
  return text.substr(from);
}

namespace {

// The user excluded this statement from the units check (Disable Unit
// Checking); the list travels with the document. Lists saved with a Module
// statement's copy name that statement too.
bool ExcludedFromUnitCheck(const std::string& text) {
  const std::vector<std::string>& list = Workspace.Document.NoUnitCheckList;
  if (list.empty()) return false;
  const std::string key = UnitCheckExclusionText(text);
  for (const std::string& item : list)
    if (UnitCheckExclusionText(item) == key) return true;
  return false;
}

}  // namespace

bool NewEquationRec(const std::string& text, int lineNumber) {
  std::unique_ptr<TEquationRec> made;
  try {
    made = std::make_unique<TEquationRec>();
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgOutOfMemory;
    return false;
  }
  TEquationRec* e = made.get();
  bool reused = false;
  if (!Compilation.DetachedCompile) reused = ReuseCachedEquation(text, e);
  if (!reused) {
    if (!Compilation.DetachedCompile) Compilation.RecordsMadeUnits = Settings.UnitSystem;
    e->Text = text;
    e->Residual = BlankValue;
    e->RelativeResidual = BlankValue;
    e->Scale = 0;
    Workspace.SolutionAvailable = false;
  }
  e->EvaluationCount = 0;

  TProblemRec* p = Workspace.CurrentProblem;
  Compilation.PreviousEquation = nullptr;
  if (!Compilation.DetachedCompile) {
    if (p) p->Model.Equations.Add(std::move(made));
    else Compilation.UnlinkedRecords.Add(std::move(made));
    if (p) {
      // Statements of Functions and Procedures are chained by the routine
      // compiler; here every record joins the problem's chain.
      if (p->Model.ProblemEquation) {
        Compilation.PreviousEquation = p->Model.ProblemEquation;
        e->Next = p->Model.ProblemEquation->Next;
        p->Model.ProblemEquation->Next = e;
      } else if (!p->Model.EquationList) {
        p->Model.EquationList = e;
      } else {
        // No current statement but a chain exists: append at its end.
        TEquationRec* last = p->Model.EquationList;
        while (last->Next) last = last->Next;
        Compilation.PreviousEquation = last;
        last->Next = e;
      }
    }
  } else {
    Compilation.DetachedRecord = std::move(made);
    Compilation.DetachedEquation = e;
  }
  Workspace.CurrentEquation = e;
  Compilation.CurrentEquationOwner = Compilation.DetachedCompile ? nullptr : p;

  // DiagramStatementsOpen is left to the compile pass, which opens the
  // Diagram statements once the equations text is exhausted: opening them at
  // the first equation would let them cut into the middle of the text.
  if (Compilation.ModuleBeingDefined != nullptr && p) p->Model.HasEquations = 1;
  Compilation.LastFluidObject = nullptr;

  e->LineNumber = lineNumber;
  e->StartPos = Compilation.StatementStartPos;
  e->EndPos = Compilation.StatementEndPos + 1;
  e->CheckUnits = Compilation.CheckUnitsState && !ExcludedFromUnitCheck(e->Text) ? 1 : 0;
  e->FrontEnd = Compilation.IncludedTextActive ? 1 : 0;
  // A library text's statement keeps only the library and its line there
  // (when the library was compiled by itself, its lines are counted): its
  // positions are those of the library's text, which no window shows.
  if (Workspace.LoadingLibrary && !Workspace.LibraryLoadChain.empty()) {
    e->LibraryText = LibraryTextNumber(Workspace.LibraryLoadChain.back());
    e->StartPos = e->EndPos = -1;
    if (!Workspace.LibraryLinesInEditor) e->LineNumber = 0;
    e->FrontEnd = 1;
  }
  if (!Compilation.DetachedCompile && p) p->Model.ProblemEquation = e;
  return reused;
}

// ---- Appending --------------------------------------------------------------------

void EmitCodeWord(int32_t word) {
  if (!Workspace.CurrentEquation) {
    Run.ErrorCode = msgStackError;
    return;
  }
  try {
    Workspace.CurrentEquation->Code.push_back(word);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

void AddConstant(const std::string& unitsText, Extended value) {
  if (!Workspace.CurrentEquation) {
    Run.ErrorCode = msgStackError;
    return;
  }
  try {
    TEquationRec& e = *Workspace.CurrentEquation;
    e.Constants.push_back(value);
    // A finished record keeps no units for its last constants without any:
    // the new constant's units go to its own place.
    e.ConstantUnits.resize(e.Constants.size() - 1, 0);
    e.ConstantUnits.push_back(unitsText.empty() ? 0 : AddStringConstant(unitsText));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  EmitCodeWord(cwConstant);
}

void AddStringLiteral(int32_t index) {
  if (!Workspace.CurrentEquation) {
    Run.ErrorCode = msgStackError;
    return;
  }
  try {
    Workspace.CurrentEquation->More().Strings.push_back(index);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  EmitCodeWord(cwString);
}

// ---- Call records -------------------------------------------------------------------

TCallRecord* NewCallRecord(int32_t kind, const std::string& name, TOwningLink<TCallRecord>& head) {
  TOwned<TCallRecord> made = MakeOwnedOrNull<TCallRecord>();
  TCallRecord* r = made.get();
  if (!r) {
    Run.ErrorCode = msgStackError;
    return nullptr;
  }
  try {
    r->Name = name.substr(0, MaxNameLength);
    r->Words.reserve(50);
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgStackError;
    return nullptr;
  }
  r->Kind = kind;
  r->ArgWordsKept = r->Reserved = 0;
  r->Next = head.Take();
  head = std::move(made);
  return r;
}

TCallRecord* PushPendingCall(int32_t kind, const std::string& name) {
  TOwningLink<TCallRecord> head;
  TCallRecord* r = NewCallRecord(kind, name, head);
  if (!r) return nullptr;
  try {
    Compilation.PendingCallRecords.push_back(std::move(head));
  } catch (const std::bad_alloc&) {
    Run.ErrorCode = msgStackError;
    return nullptr;
  }
  return r;
}

void AddCallArgument(TCallRecord* record, int32_t word) {
  if (!record) {
    Run.ErrorCode = msgStackError;
    return;
  }
  try {
    record->Words.push_back(word);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  if (record->Words.size() == 1) record->ArgumentNumber = 0;
  const int last = static_cast<int>(record->ArgumentSizes.size()) - 1;  // 300
  if (word >= 0) {
    ++record->ArgumentNumber;
    // The sizes of at most 300 arguments are kept; further arguments are
    // counted but their sizes are not recorded.
    if (record->ArgumentNumber <= last) record->ArgumentSizes[record->ArgumentNumber] = 1;
  } else {
    const int k = record->ArgumentNumber;
    if (k >= 0 && k <= last) ++record->ArgumentSizes[k];
  }
}

namespace {
void AppendToChain(TOwningLink<TCallRecord>& head, TCallChainEnd& end, TOwningLink<TCallRecord> record) {
  record->Next = nullptr;
  TCallRecord* const added = record.get();
  TOwningLink<TCallRecord>* link = &head;
  if (head && end.Record && !end.Record->Next) link = &end.Record->Next;
  while (*link) link = &(*link)->Next;
  *link = std::move(record);
  end.Record = added;
}
}  // namespace

void AppendFunctionCall(TOwningLink<TCallRecord> record) {
  if (!record || !Workspace.CurrentEquation) {
    Run.ErrorCode = msgStackError;
    return;
  }
  TEquationExtras& x = Workspace.CurrentEquation->More();
  AppendToChain(x.FunctionCalls, x.FunctionCallsEnd,
                std::move(record));
}

void AppendListCall(TOwningLink<TCallRecord> record) {
  if (!record || !Workspace.CurrentEquation) {
    Run.ErrorCode = msgStackError;
    return;
  }
  TEquationExtras& x = Workspace.CurrentEquation->More();
  AppendToChain(x.ListCalls, x.ListCallsEnd,
                std::move(record));
}

void AttachPendingCall() {
  if (Compilation.PendingCallRecords.empty()) {
    Run.ErrorCode = msgStackError;
    return;
  }
  TOwningLink<TCallRecord> r = std::move(Compilation.PendingCallRecords.back());
  Compilation.PendingCallRecords.pop_back();
  AppendFunctionCall(std::move(r));  // freed when it could not be placed
  if (Run.ErrorCode > 0) return;
  EmitCodeWord(fwUserFunction);
}

void FreePendingCallRecords() { Compilation.PendingCallRecords.clear(); }

// ---- Blanks -------------------------------------------------------------------------

namespace {

constexpr char MaskedBlank = '\xB7';   // 183: a blank kept inside a subscript
constexpr char QuotedBlank = '\xA0';   // 160: a blank kept inside quotes

bool StartsWithNoCase(const std::string& s, const char* prefix, size_t at = 0) {
  for (size_t i = 0; prefix[i]; ++i)
    if (at + i >= s.size() || UpperChar(s[at + i]) != prefix[i]) return false;
  return true;
}

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '.' || u >= 128;
}

// Whether the first step of CompactStatement changes Text: a control
// character 1 or a carriage return anywhere, or a blank (or a blank masked
// already) inside square brackets.
bool CompactionChangesSubscripts(const std::string& text) {
  const char* const d = text.data();
  const size_t size = text.size();
  if (std::memchr(d, '\x01', size) || std::memchr(d, '\r', size)) return true;
  for (const char* b = static_cast<const char*>(std::memchr(d, '[', size)); b;) {
    size_t i = static_cast<size_t>(b - d);
    int depth = 0;
    for (; i < size; ++i) {
      const char c = d[i];
      if (c == '[') ++depth;
      else if (c == ']' && --depth == 0) break;
      if (c == ' ' || c == MaskedBlank) return true;
    }
    if (i + 1 >= size) return false;
    b = static_cast<const char*>(std::memchr(d + i + 1, '[', size - i - 1));
  }
  return false;
}

// A blank between two names (the text is left as it is).
void BlankBetweenNamesError(const std::string& text) {
  if (StartsWithNoCase(text, "IF")) {
    Run.PendingHelpContext = 150;
    Run.ErrorCode = msgIfOutsideRoutine;
  } else {
    Run.PendingHelpContext = 0;
    Run.ErrorCode = msgSyntaxError;
  }
}

// What the one-pass compaction below must look at in a character.
enum : uint8_t {
  ccBlank = 1,
  ccGiveUp = 2,        // control character 1, carriage return, quote
  ccOpenBracket = 4,
  ccCloseBracket = 8,
  ccLetterC = 16,      // may begin CONVERT
  ccMaskedBlank = 32,
};

const uint8_t* CompactionClasses() {
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    t[static_cast<unsigned char>(' ')] = ccBlank;
    for (const char c : {'\x01', '\r', '\''}) t[static_cast<unsigned char>(c)] = ccGiveUp;
    t[static_cast<unsigned char>('[')] = ccOpenBracket;
    t[static_cast<unsigned char>(']')] = ccCloseBracket;
    t[static_cast<unsigned char>('c')] = t[static_cast<unsigned char>('C')] = ccLetterC;
    t[static_cast<unsigned char>(MaskedBlank)] = ccMaskedBlank;
    return t;
  }();
  return table.data();
}

// The statement without its blanks in one pass, for the statements most
// texts hold: no control character, carriage return or quote, no blank
// inside square brackets, no CONVERT and no blank between two names. False
// (Text and the statement's start untouched) for any other statement, which
// the full steps of CompactStatement then take.
template <typename IsDelim>
bool CompactPlainStatement(std::string& text, const IsDelim& isDelim) {
  if (Workspace.CurrentRoutine > 0 && StartsWithNoCase(text, "GOTO")) return false;
  const uint8_t* const classes = CompactionClasses();
  const char* const d = text.data();
  const size_t size = text.size();
  size_t lead = 0;
  while (lead < size && d[lead] == ' ') ++lead;
  static std::string spare;
  if (spare.size() < size) spare.resize(size);
  char* const out = spare.data();
  size_t n = 0;
  int depth = 0;
  bool blanks = lead > 0;
  for (size_t i = lead; i < size; ++i) {
    const char c = d[i];
    const uint8_t cls = classes[static_cast<unsigned char>(c)];
    if (cls == 0) {
      out[n++] = c;
      continue;
    }
    if (cls & ccGiveUp) return false;
    if (cls & ccOpenBracket) {
      ++depth;
    } else if (cls & ccCloseBracket) {
      if (depth > 0) --depth;
    } else if (cls & ccMaskedBlank) {
      if (depth > 0) return false;
    } else if (cls & ccLetterC) {
      if (StartsWithNoCase(text, "CONVERT", i) && (i == 0 || !IsWordChar(d[i - 1]))) return false;
    } else if (cls & ccBlank) {
      if (depth > 0) return false;
      size_t j = i + 1;
      while (j < size && d[j] == ' ') ++j;
      // The blanks go when they end the text or touch a delimiter (n > 0:
      // the leading blanks were passed over).
      if (j < size && !isDelim(out[n - 1]) && !isDelim(d[j])) return false;
      blanks = true;
      i = j - 1;
      continue;
    }
    out[n++] = c;
  }
  if (!blanks) return true;
  Compilation.StatementStartPos += static_cast<int32_t>(lead);
  text.assign(out, n);
  return true;
}

}  // namespace

void CompactStatement(std::string& text) {
  const bool complex = Workspace.CurrentProblem && Workspace.CurrentProblem->Model.ComplexMode;
  const char polar = Settings.PolarSeparator.empty() ? '<' : Settings.PolarSeparator[0];
  const bool* const delimiter = TokenDelimiterTable();
  auto isDelim = [&](char c) {
    return delimiter[static_cast<unsigned char>(c)] || (complex && c == polar);
  };
  if (CompactPlainStatement(text, isDelim)) return;

  // In place, since the text only shrinks: control characters 1 and carriage
  // returns go, and blanks inside square brackets become 183 (one for a run),
  // so that a subscript written with blanks stays one token. Most statements
  // hold none of these: their brackets are looked at, the rest is left alone.
  if (CompactionChangesSubscripts(text)) {
    char* const d = text.data();
    const size_t size = text.size();
    size_t n = 0;
    int depth = 0;
    for (size_t i = 0; i < size; ++i) {
      const char c = d[i];
      if (c == '\x01' || c == '\r') continue;
      if (c == '[') ++depth;
      else if (c == ']' && depth > 0) --depth;
      if (depth > 0 && (c == ' ' || c == MaskedBlank)) {
        if (n > 0 && d[n - 1] == MaskedBlank) continue;
        d[n++] = MaskedBlank;
      } else {
        d[n++] = c;
      }
    }
    text.resize(n);
  }
  // After the word CONVERT, blanks inside its parentheses become 183.
  const bool letterC = text.find('c') != std::string::npos || text.find('C') != std::string::npos;
  for (size_t at = 0; letterC && at + 7 <= text.size(); ++at) {
    if ((text[at] | 0x20) != 'c' || !StartsWithNoCase(text, "CONVERT", at)) continue;
    if (at > 0 && IsWordChar(text[at - 1])) continue;
    size_t k = at + 7;
    if (k < text.size() && IsWordChar(text[k])) continue;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != '(') continue;
    int depth = 0;
    for (; k < text.size(); ++k) {
      if (text[k] == '(') ++depth;
      else if (text[k] == ')' && --depth == 0) break;
      else if (text[k] == ' ') text[k] = MaskedBlank;
    }
    at = k;
  }

  // Blanks: taken from the left; one next to a delimiter (or at the end) goes,
  // one inside quotes is kept, one between two names is an error. The text
  // itself stays as it is until the end, for the error's caller.
  if (text.find(' ') == std::string::npos) return;
  const bool routineGoto = Workspace.CurrentRoutine > 0 && StartsWithNoCase(text, "GOTO");
  if (!routineGoto && text.find('\'') == std::string::npos) {
    // No quotes: every blank goes unless it stands between two names. The
    // blanks are checked first, so that an error leaves the text as it is,
    // then taken out in place.
    const char* const d = text.data();
    const size_t size = text.size();
    size_t lead = 0;
    while (lead < size && d[lead] == ' ') ++lead;
    char before = 0;  // the last character kept before the blank
    for (const char* b = static_cast<const char*>(std::memchr(d + lead, ' ', size - lead)); b;
         b = static_cast<const char*>(std::memchr(b + 1, ' ', static_cast<size_t>(d + size - b - 1)))) {
      const size_t i = static_cast<size_t>(b - d);
      if (d[i - 1] != ' ') before = d[i - 1];
      if (i + 1 >= size || isDelim(before) || isDelim(d[i + 1])) continue;
      Compilation.StatementStartPos += static_cast<int32_t>(lead);
      BlankBetweenNamesError(text);
      return;
    }
    Compilation.StatementStartPos += static_cast<int32_t>(lead);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return;
  }
  std::string out(text.size(), '\0');
  size_t n = 0;
  bool inQuotes = false;
  bool keptQuoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') inQuotes = !inQuotes;
    if (c != ' ') {
      out[n++] = c;
      continue;
    }
    if (n == 0) {  // a leading blank
      ++Compilation.StatementStartPos;
      continue;
    }
    if (routineGoto) {  // the label after GOTO keeps its blank
      text.copy(&out[n], text.size() - i, i);
      n += text.size() - i;
      break;
    }
    if (inQuotes) {
      out[n++] = QuotedBlank;
      keptQuoted = true;
      continue;
    }
    const bool last = i + 1 >= text.size();
    if (last || isDelim(out[n - 1]) || isDelim(text[i + 1])) continue;
    BlankBetweenNamesError(text);
    return;
  }
  out.resize(n);
  if (keptQuoted)
    for (char& c : out)
      if (c == QuotedBlank) c = ' ';
  text.swap(out);
}

// ---- Freeing ------------------------------------------------------------------------

void DisposeEquation(TEquationRec*& e, TRecordStore<TEquationRec>& owner) {
  if (!e) return;
  TEquationRec* rec = e;
  e = rec->Next;
  // The record's call, substance, SUM and DUPLICATE records go with it.
  owner.Free(rec);
}

void DisposeEquationChain(TEquationRec*& head, TRecordStore<TEquationRec>& owner) {
  head = nullptr;
  owner.Clear();
}

void ClearSolution(int mode) {
  Workspace.Compiled = false;
  if (mode == 1) DisposeRoutines();
  Workspace.SteamLastState.fill(BlankValue);
  Workspace.RefrigerantLastState.fill(BlankValue);
  for (int k = 1; k <= 10; ++k) Program.LastFluidState[k] = 0;  // no equation-of-state state is reused
  Workspace.CurrentEquation = nullptr;  // the records go
  Compilation.UnlinkedRecords.Clear();
  for (TProblemRec* p : Workspace.ProblemList) {
    if (!Disposable(p)) continue;
    DisposeEquationChain(p->Model.EquationList, p->Model.Equations);
    p->Model.ProblemEquation = nullptr;
    for (int v = 1; v <= p->Model.VariableCount; ++v) {
      TVariableRec* r = p->Var(v);
      if (!r) continue;
      r->FirstUse = 0;
      r->SubscriptWord = -32766;
      r->CommonLink = 0;
      if (r->AutoUnits) {
        r->Units.clear();
        r->AutoUnits = 0;
      }
    }
    p->Work.ArgumentValues.fill(BlankValue);
  }
}

}  // namespace kov
