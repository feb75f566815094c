#include "compiler/EquationRecords.h"

#include <cctype>
#include <new>
#include <unordered_map>

#include "compiler/Compile.h"
#include "compiler/Duplicate.h"
#include "compiler/FunctionCalls.h"
#include "compiler/Routines.h"
#include "compiler/Statements.h"
#include "compiler/VarTable.h"
#include "core/Settings.h"
#include "core/Numbers.h"
#include "core/Problems.h"
#include "core/TextUtil.h"
#include "properties/Fluid.h"

namespace kov {

TEquationRec* PreviousEquation = nullptr;
TEquationRec* CompiledEquationCache = nullptr;
std::vector<TOwningLink<TCallRecord>> PendingCallRecords;
TFluid* LastFluidObject = nullptr;
std::deque<std::string> QueuedTexts;
TEquationRec* DetachedEquation = nullptr;
bool DetachedCompile = false;

std::string OperatorChars;
std::string TokenDelimiters;
std::string NameDelimiters;
std::string NumberChars;

// ---- Character sets ----------------------------------------------------------------

namespace {
char builtFor = 0;  // the decimal separator the sets were built for

void EnsureCharSets() {
  if (builtFor != DecimalSeparator || OperatorChars.empty()) BuildTranslatorCharSets();
}
}  // namespace

void BuildTranslatorCharSets() {
  const bool comma = DecimalSeparator == ',';
  const char list = comma ? ';' : ',';
  const char stmt = comma ? ':' : ';';
  OperatorChars = std::string("\xC1)(") + list + "+-=*/\xC0^:";
  TokenDelimiters = std::string(" =+-*/^(){}") + list + ":" + stmt + "[]\xC0\r\"";
  NameDelimiters = std::string(" =+-*/^(){}") + list + ":" + stmt + "\xC0\r\"";
  NumberChars = std::string("0123456789") + (comma ? ',' : '.');
  builtFor = DecimalSeparator;
}

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

const std::string& OperatorCharSet() {
  EnsureCharSets();
  return OperatorChars;
}
const std::string& TokenDelimiterSet() {
  EnsureCharSets();
  return TokenDelimiters;
}
const std::string& NameDelimiterSet() {
  EnsureCharSets();
  return NameDelimiters;
}
const std::string& NumberCharSet() {
  EnsureCharSets();
  return NumberChars;
}

int OperatorCode(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 194) return u;
  const std::string& ops = OperatorCharSet();
  const size_t k = ops.find(c);
  return k == std::string::npos ? 0 : static_cast<int>(k) + 1;
}

// ---- The cache of the previous compilation ------------------------------------------

namespace {

TRecordStore<TEquationRec>& CacheRecords() {
  static TRecordStore<TEquationRec> records;
  return records;
}

// Index of the cache chain: records by text in chain order, and the
// predecessor of each record so that one can be taken out in constant time.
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
TCacheIndex& CacheIndex() {
  static TCacheIndex index;
  return index;
}

void RebuildCacheIndex() {
  TCacheIndex& ix = CacheIndex();
  ix.Clear();
  ix.Head = CompiledEquationCache;
  TEquationRec* prev = nullptr;
  for (TEquationRec* e = CompiledEquationCache; e; e = e->Next) {
    // The record made last now belongs to the cache: the next statement must
    // not be linked behind it.
    if (e == CurrentEquation) CurrentEquation = nullptr;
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
  else CompiledEquationCache = next;
  if (next) ix.Prev[next] = prev;
  ix.Prev.erase(e);
  ix.Head = CompiledEquationCache;
  e->Next = nullptr;
}

}  // namespace

void SetCompiledEquationCache(TEquationRec* head, TRecordStore<TEquationRec>&& records) {
  CacheRecords().Absorb(std::move(records));
  CompiledEquationCache = head;
  RebuildCacheIndex();
}

TRecordStore<TEquationRec>& CompiledEquationRecords() { return CacheRecords(); }

void FreeCompiledEquationCache() {
  DisposeEquationChain(CompiledEquationCache, CacheRecords());
  CacheIndex().Clear();
}

void MarkEquationVolatile(TEquationRec* e) {
  if (!e) return;
  if (e->Text.empty() || e->Text[0] != VolatileMark) e->Text.insert(e->Text.begin(), VolatileMark);
}

bool ReuseCachedEquation(const std::string& text, TEquationRec* into) {
  if (!CompiledEquationCache) {
    CacheIndex().Clear();
    return false;
  }
  if (CacheIndex().Head != CompiledEquationCache) RebuildCacheIndex();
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

  if (CurrentRoutine == 0) {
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

namespace {
// The problem whose chain CurrentEquation was linked into (nullptr: detached).
TProblemRec* currentEquationOwner = nullptr;
// The owner of DetachedEquation.
std::unique_ptr<TEquationRec> detachedRecord;
// Records made while no problem is current: linked nowhere, kept until the
// compiled equations are cleared.
TRecordStore<TEquationRec> unlinkedRecords;
}  // namespace

std::unique_ptr<TEquationRec> TakeDetachedEquation() {
  DetachedEquation = nullptr;
  return std::move(detachedRecord);
}

void FreeDetachedEquation() {
  DetachedEquation = nullptr;
  detachedRecord.reset();
}

std::unique_ptr<TEquationRec> TakeEquationRecord(TEquationRec* e) {
  if (!e) return nullptr;
  if (CurrentProblem && CurrentProblem->Model.Equations.Holds(e)) return CurrentProblem->Model.Equations.Take(e);
  return unlinkedRecords.Take(e);
}

void AnchorProblemEquation() {
  TProblemRec* p = CurrentProblem;
  if (!p || DetachedCompile) return;
  const bool ours = CurrentEquation && CurrentEquation != DetachedEquation &&
                    currentEquationOwner == p;
  p->Model.ProblemEquation = ours ? CurrentEquation : nullptr;
}

bool NewEquationRec(const std::string& text, int lineNumber) {
  std::unique_ptr<TEquationRec> made;
  try {
    made = std::make_unique<TEquationRec>();
  } catch (const std::bad_alloc&) {
    ErrorCode = msgOutOfMemory;
    return false;
  }
  TEquationRec* e = made.get();
  bool reused = false;
  if (!DetachedCompile) reused = ReuseCachedEquation(text, e);
  if (!reused) {
    e->Text = text;
    e->Residual = BlankValue;
    e->RelativeResidual = BlankValue;
    e->Scale = 0;
    SolutionAvailable = false;
  }
  e->EvaluationCount = 0;

  TProblemRec* p = CurrentProblem;
  PreviousEquation = nullptr;
  if (!DetachedCompile) {
    if (p) p->Model.Equations.Add(std::move(made));
    else unlinkedRecords.Add(std::move(made));
    if (p) {
      // Statements of Functions and Procedures are chained by the routine
      // compiler; here every record joins the problem's chain.
      if (p->Model.ProblemEquation) {
        PreviousEquation = p->Model.ProblemEquation;
        e->Next = p->Model.ProblemEquation->Next;
        p->Model.ProblemEquation->Next = e;
      } else if (!p->Model.EquationList) {
        p->Model.EquationList = e;
      } else {
        // No current statement but a chain exists: append at its end.
        TEquationRec* last = p->Model.EquationList;
        while (last->Next) last = last->Next;
        PreviousEquation = last;
        last->Next = e;
      }
    }
  } else {
    detachedRecord = std::move(made);
    DetachedEquation = e;
  }
  CurrentEquation = e;
  currentEquationOwner = DetachedCompile ? nullptr : p;

  // DiagramStatementsOpen is left to the compile pass, which opens the
  // Diagram statements once the equations text is exhausted: opening them at
  // the first equation would let them cut into the middle of the text.
  if (ModuleBeingDefined != nullptr && p) p->Model.HasEquations = 1;
  LastFluidObject = nullptr;

  e->LineNumber = lineNumber;
  e->StartPos = StatementStartPos;
  e->EndPos = StatementEndPos + 1;
  e->CheckUnits = CheckUnitsState ? 1 : 0;
  e->FrontEnd = IncludedTextActive ? 1 : 0;
  if (!DetachedCompile && p) p->Model.ProblemEquation = e;
  return reused;
}

// ---- Appending --------------------------------------------------------------------

void EmitCodeWord(int32_t word) {
  if (!CurrentEquation) {
    ErrorCode = msgStackError;
    return;
  }
  try {
    CurrentEquation->Code.push_back(word);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

void AddConstant(const std::string& unitsText, Extended value) {
  if (!CurrentEquation) {
    ErrorCode = msgStackError;
    return;
  }
  try {
    CurrentEquation->Constants.push_back(value);
    CurrentEquation->ConstantUnits.push_back(unitsText.empty() ? 0 : AddStringConstant(unitsText));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return;
  }
  EmitCodeWord(cwConstant);
}

void AddStringLiteral(int32_t index) {
  if (!CurrentEquation) {
    ErrorCode = msgStackError;
    return;
  }
  try {
    CurrentEquation->Strings.push_back(index);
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
    ErrorCode = msgStackError;
    return nullptr;
  }
  try {
    r->Name = name.substr(0, MaxNameLength);
    r->Words.reserve(50);
  } catch (const std::bad_alloc&) {
    ErrorCode = msgStackError;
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
    PendingCallRecords.push_back(std::move(head));
  } catch (const std::bad_alloc&) {
    ErrorCode = msgStackError;
    return nullptr;
  }
  return r;
}

void AddCallArgument(TCallRecord* record, int32_t word) {
  if (!record) {
    ErrorCode = msgStackError;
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
void AppendToChain(TOwningLink<TCallRecord>& head, TOwningLink<TCallRecord> record) {
  record->Next = nullptr;
  TOwningLink<TCallRecord>* link = &head;
  while (*link) link = &(*link)->Next;
  *link = std::move(record);
}
}  // namespace

void AppendFunctionCall(TOwningLink<TCallRecord> record) {
  if (!record || !CurrentEquation) {
    ErrorCode = msgStackError;
    return;
  }
  AppendToChain(CurrentEquation->FunctionCalls, std::move(record));
}

void AppendListCall(TOwningLink<TCallRecord> record) {
  if (!record || !CurrentEquation) {
    ErrorCode = msgStackError;
    return;
  }
  AppendToChain(CurrentEquation->ListCalls, std::move(record));
}

void AttachPendingCall() {
  if (PendingCallRecords.empty()) {
    ErrorCode = msgStackError;
    return;
  }
  TOwningLink<TCallRecord> r = std::move(PendingCallRecords.back());
  PendingCallRecords.pop_back();
  AppendFunctionCall(std::move(r));  // freed when it could not be placed
  if (ErrorCode > 0) return;
  EmitCodeWord(fwUserFunction);
}

void FreePendingCallRecords() { PendingCallRecords.clear(); }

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

}  // namespace

void CompactStatement(std::string& text) {
  const bool complex = CurrentProblem && CurrentProblem->Model.ComplexMode;
  const char polar = PolarSeparator.empty() ? '<' : PolarSeparator[0];
  const std::string& delims = TokenDelimiterSet();
  auto isDelim = [&](char c) { return delims.find(c) != std::string::npos || (complex && c == polar); };

  // Control characters 1 and carriage returns go.
  {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
      if (c != '\x01' && c != '\r') t += c;
    text.swap(t);
  }
  // Blanks inside square brackets become 183 (one for a run), so that a
  // subscript written with blanks stays one token.
  {
    std::string t;
    t.reserve(text.size());
    int depth = 0;
    for (char c : text) {
      if (c == '[') ++depth;
      else if (c == ']' && depth > 0) --depth;
      if (depth > 0 && (c == ' ' || c == MaskedBlank)) {
        if (!t.empty() && t.back() == MaskedBlank) continue;
        t += MaskedBlank;
      } else {
        t += c;
      }
    }
    text.swap(t);
  }
  // After the word CONVERT, blanks inside its parentheses become 183.
  for (size_t at = 0; at + 7 <= text.size(); ++at) {
    if (!StartsWithNoCase(text, "CONVERT", at)) continue;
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
  // one inside quotes is kept, one between two names is an error.
  const bool routineGoto = CurrentRoutine > 0 && StartsWithNoCase(text, "GOTO");
  std::string out;
  out.reserve(text.size());
  bool inQuotes = false;
  bool keptQuoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') inQuotes = !inQuotes;
    if (c != ' ') {
      out += c;
      continue;
    }
    if (out.empty()) {  // a leading blank
      ++StatementStartPos;
      continue;
    }
    if (routineGoto) {  // the label after GOTO keeps its blank
      out.append(text, i, std::string::npos);
      break;
    }
    if (inQuotes) {
      out += QuotedBlank;
      keptQuoted = true;
      continue;
    }
    const bool last = i + 1 >= text.size();
    if (last || isDelim(out.back()) || isDelim(text[i + 1])) continue;
    if (StartsWithNoCase(text, "IF")) {
      PendingHelpContext = 150;
      ErrorCode = msgIfOutsideRoutine;
    } else {
      PendingHelpContext = 0;
      ErrorCode = msgSyntaxError;
    }
    return;
  }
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
  Compiled = false;
  if (mode == 1) DisposeRoutines();
  SteamLastState.fill(BlankValue);
  RefrigerantLastState.fill(BlankValue);
  CurrentEquation = nullptr;  // the records go
  unlinkedRecords.Clear();
  for (TProblemRec* p : ProblemList) {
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
