#include "compiler/VarTable.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>
#include <unordered_map>

#include "compiler/Arrays.h"
#include "compiler/Compile.h"
#include "compiler/CompileState.h"
#include "compiler/EquationRecords.h"
#include "core/ProgramState.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Problems.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

inline unsigned char Code(const std::string& s, int pos1) {
  return static_cast<unsigned char>(s[static_cast<size_t>(pos1 - 1)]);
}

// The hash table of problem p: allocated at its full size when missing.
void AllocateHash(TProblemRec* p) {
  if (p->Model.NameHash.size() < static_cast<size_t>(NameHashSlots + 1)) {
    p->Model.NameHash.assign(NameHashSlots + 1, 0);
    p->Model.NameIndex.clear();
    p->Model.NameIndexCount = 0;
    p->Model.NameHashNextFree.clear();
  }
  if (p->Model.NameHashStamps.size() < static_cast<size_t>(NameHashSlots + 1))
    p->Model.NameHashStamps.assign(NameHashSlots + 1, 0);
}

inline void EnsureHash(TProblemRec* p) {
  if (p->Model.NameHash.size() < static_cast<size_t>(NameHashSlots + 1) ||
      p->Model.NameHashStamps.size() < static_cast<size_t>(NameHashSlots + 1))
    AllocateHash(p);
}

// The name hash of an upper-case key (before the modulus).
long RawKeyHash(const std::string& key) {
  const int n = static_cast<int>(key.size());
  if (n == 0) return 0;
  int last = Code(key, n);
  // A subscripted name hashes on the character two before its "]", so the
  // elements of one array spread over the table rather than sharing "]".
  if (key[n - 1] == ']') last = Code(key, n >= 3 ? n - 2 : 1);
  int a, b;
  if (n == 1) {
    a = -31;
    b = 199;
  } else {
    a = n - 33;
    b = Code(key, 2) - 32;
  }
  long h = (Code(key, 1) - 32) + 1024L * last + 32L * a + 16L * b;
  if (n > 3) h += 3L * Code(key, n - 2) - 20;
  return h;
}

// The first slot probed for a key of raw hash h.
int HomeSlot(long h) { return static_cast<int>(std::labs(h % NameHashSlots)) + 1; }

// Slot of key in the hash table of p found by probing the table itself (see
// VarHashSlot). The compiler looks names up through the index below; this
// walk is the reference it must agree with.
int ProbeSlotIn(TProblemRec* p, const std::string& key) {
  EnsureHash(p);
  if (key.empty()) return 0;
  const long h = RawKeyHash(key);
  const int32_t stamp = static_cast<int32_t>(h);
  int slot = HomeSlot(h);
  // Names like X1..X10000 share long runs of slots; the hash value stored
  // beside each slot passes over the other names of a run without reading
  // their records.
  for (int probes = 0; probes < NameHashSlots; ++probes) {
    const int v = p->Model.NameHash[static_cast<size_t>(slot)];
    if (v == 0) return slot;
    if (v > 0 && p->Model.NameHashStamps[static_cast<size_t>(slot)] == stamp) {
      const TVariableRec* r = p->Var(v);
      if (r && r->Key == key) return slot;
    }
    slot = slot >= NameHashSlots ? 1 : slot + 1;
  }
  return 0;  // no empty slot left (only possible with many deleted slots)
}

// The slot hashing leaves names in says nothing about a name's letters
// (10,000 names X[i] share some 31 hash values), so looking a name up by
// probing compares it with hundreds of others. The index hashes the whole key
// to its slot; the slots themselves stay exactly where probing puts them.
// The index starts small (a Module has a few names) and doubles when three
// quarters are taken, up to twice the slots.
constexpr size_t FirstNameIndexSize = 1024;
constexpr size_t LargestNameIndexSize = 32768;

uint32_t WholeKeyHash(const std::string& key) {
  uint32_t h = 2166136261u;  // FNV-1a, then a final mix for the low bits
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return h;
}

void PutIndexEntry(TProblemRec* p, uint32_t h, int slot) {
  std::vector<TNameIndexEntry>& index = p->Model.NameIndex;
  const size_t mask = index.size() - 1;
  size_t i = h & mask;
  while (index[i].Slot != 0) i = (i + 1) & mask;
  index[i] = TNameIndexEntry{h, static_cast<int16_t>(slot)};
  ++p->Model.NameIndexCount;
}

// Enters every filled slot into a fresh index of Size entries (stale entries
// drop out).
void RebuildIndex(TProblemRec* p, size_t size) {
  p->Model.NameIndex.assign(size, TNameIndexEntry{});
  p->Model.NameIndexCount = 0;
  for (int slot = 1; slot <= NameHashSlots; ++slot) {
    const int v = p->Model.NameHash[static_cast<size_t>(slot)];
    const TVariableRec* r = v > 0 ? p->Var(v) : nullptr;
    if (r) PutIndexEntry(p, WholeKeyHash(r->Key), slot);
  }
}

// Enters key, whose whole-key hash is h, at its (filled) slot.
void IndexInsert(TProblemRec* p, uint32_t h, int slot) {
  std::vector<TNameIndexEntry>& index = p->Model.NameIndex;
  if (index.empty()) {
    index.assign(FirstNameIndexSize, TNameIndexEntry{});
    p->Model.NameIndexCount = 0;
  }
  if (static_cast<size_t>(p->Model.NameIndexCount) + 1 > index.size() * 3 / 4) {
    RebuildIndex(p, std::min(index.size() * 2, LargestNameIndexSize));  // the new slot too
    return;
  }
  PutIndexEntry(p, h, slot);
}

// The key's slot, 0 when the key is not in the index, -1 when an entry of
// its hash no longer matches the table (then the table is probed).
int IndexedSlot(TProblemRec* p, const std::string& key, uint32_t h) {
  const std::vector<TNameIndexEntry>& index = p->Model.NameIndex;
  if (index.empty()) return 0;
  const size_t mask = index.size() - 1;
  bool mismatch = false;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const TNameIndexEntry& e = index[i];
    if (e.Slot == 0) return mismatch ? -1 : 0;
    if (e.Hash != h) continue;
    const int v = e.Slot <= NameHashSlots ? p->Model.NameHash[static_cast<size_t>(e.Slot)] : 0;
    const TVariableRec* r = v > 0 ? p->Var(v) : nullptr;
    if (r && r->Key == key) return e.Slot;
    mismatch = true;  // another key of the same hash, or a stale entry
  }
}

// The first empty slot at or after Start in probing order (wrapping), 0 when
// there is none. Slots only ever go from empty to taken until the table is
// cleared, so each slot remembers how far on the run of taken slots after it
// reaches (path compression): filling a table of long runs stays linear.
int FirstEmptySlotFrom(TProblemRec* p, int start) {
  std::vector<int16_t>& next = p->Model.NameHashNextFree;
  if (next.size() < static_cast<size_t>(NameHashSlots + 1)) next.assign(NameHashSlots + 1, 0);
  const auto step = [&](int s) {
    const int t = next[static_cast<size_t>(s)];
    return t != 0 ? t : (s >= NameHashSlots ? 1 : s + 1);
  };
  int slot = start;
  int jumps = 0;
  while (p->Model.NameHash[static_cast<size_t>(slot)] != 0) {
    if (++jumps > NameHashSlots) return 0;
    slot = step(slot);
  }
  for (int s = start; s != slot && jumps-- > 0;) {
    const int t = step(s);
    next[static_cast<size_t>(s)] = static_cast<int16_t>(slot);
    s = t;
  }
  return slot;
}

// Slot of key, whose whole-key hash is h, in the hash table of p (see
// VarHashSlot).
int HashSlotIn(TProblemRec* p, const std::string& key, uint32_t h) {
  EnsureHash(p);
  if (key.empty()) return 0;
  const int slot = IndexedSlot(p, key, h);
  if (slot > 0) return slot;
  if (slot < 0) return ProbeSlotIn(p, key);
  return FirstEmptySlotFrom(p, HomeSlot(RawKeyHash(key)));
}

// The variable of key, whose whole-key hash is h, 0 when there is none.
int FindIn(TProblemRec* p, const std::string& key, uint32_t h) {
  EnsureHash(p);
  if (key.empty()) return 0;
  int slot = IndexedSlot(p, key, h);
  if (slot == 0) return 0;
  if (slot < 0) {
    slot = ProbeSlotIn(p, key);
    if (slot <= 0) return 0;
    const int v = p->Model.NameHash[static_cast<size_t>(slot)];
    if (v > 0) IndexInsert(p, h, slot);
    return v > 0 ? v : 0;
  }
  return p->Model.NameHash[static_cast<size_t>(slot)];
}

int FindIn(TProblemRec* p, const std::string& key) { return FindIn(p, key, WholeKeyHash(key)); }

// The part of an upper-case name before its first "[".
std::string_view BaseOf(const std::string& key) {
  const size_t b = key.find('[');
  return b == std::string::npos ? std::string_view(key) : std::string_view(key).substr(0, b);
}

// First variable (in number order) of each array base, per problem. A cached
// entry is checked before use and the table is scanned again when it no
// longer fits, so a cleared or renumbered table heals itself; this keeps the
// creation of a long array linear instead of quadratic.
std::unordered_map<const TProblemRec*, std::unordered_map<std::string, int>>& FirstElementCache() {
  return Compilation.FirstElements;
}

bool IsElementOf(const TProblemRec* p, int v, std::string_view base) {
  const TVariableRec* r = p->Var(v);
  if (!r) return false;
  const size_t b = r->Key.find('[');
  return b != std::string::npos && std::string_view(r->Key).substr(0, b) == base;
}

// The first element (in number order) of array base before element n, 0 when
// there is none; n is then noted as the array's first element.
// The entry used last is found again without hashing (an array's new
// elements mostly come one after another); entries are never erased, so it
// stays in place.
int FirstElementNoting(TProblemRec* p, std::string_view base, int n) {
  auto& last = Compilation.LastFirstElement;
  bool added = false;
  if (!last.Entry || last.Problem != p || last.Base != base) {
    auto& map = FirstElementCache()[p];
    const auto emplaced = map.try_emplace(std::string(base), 0);
    added = emplaced.second;
    last.Problem = p;
    last.Base.assign(base);
    last.Entry = &emplaced.first->second;
  }
  int& first = *last.Entry;
  if (!added && first > 0 && first < n && IsElementOf(p, first, base)) return first;
  for (int v = 1; v < n; ++v) {
    if (IsElementOf(p, v, base)) {
      first = v;
      return v;
    }
  }
  first = n;
  return 0;
}

// Copies the first-letter defaults into r (the built-in defaults of the record
// stay for a name that does not start with a letter).
void ApplyFirstLetterDefaults(TVariableRec* r) {
  const char c = r->Name.empty() ? ' ' : UpperChar(r->Name[0]);
  if (c >= 'A' && c <= 'Z') {
    const TDefaultVarRec& info = Settings.DefaultVarInfo[static_cast<size_t>(c - 'A')];
    r->Guess = info.Guess;
    r->Lower = info.Lower;
    r->Upper = info.Upper;
    r->Format = info.Format;
    r->Units = info.Units;
  }
}

}  // namespace

std::string VariableKey(const std::string& name) {
  std::string k = name.substr(0, MaxNameLength);
  for (char& c : k) c = UpperChar(c);
  return k;
}

void EnsureVariableArrays(TProblemRec* p) {
  if (!p) return;
  EnsureHash(p);
  if (p->Model.Variables.size() < static_cast<size_t>(MaxVariablesLimit + 1))
    p->Model.Variables.resize(MaxVariablesLimit + 1);
  if (p->Work.UnknownList.size() < static_cast<size_t>(MaxVariablesLimit + 1))
    p->Work.UnknownList.resize(MaxVariablesLimit + 1, 0);
  if (p->Model.DisplayList.size() < static_cast<size_t>(MaxVariablesLimit + 1))
    p->Model.DisplayList.resize(MaxVariablesLimit + 1, 0);
}

int VarHashSlot(const std::string& key) {
  if (!Workspace.CurrentProblem) return 0;
  return ProbeSlotIn(Workspace.CurrentProblem, key);
}

namespace {

int FindVarIndexOfKey(const std::string& key, uint32_t h) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return 0;
  const int v = FindIn(p, key, h);
  if (p->Model.ProblemNumber > 0 && key == p->Model.UpperName) {
    SetMessageParam(1, std::string(p->Model.IsSubprogram ? "Subprogram " : "Module ") + p->Model.Name);
    SetMessageParam(2, p->Model.Name);
    Run.ErrorCode = msgForbiddenVariableName;
  }
  return v;
}

}  // namespace

int FindVarIndex(const std::string& name) {
  if (!Workspace.CurrentProblem) return 0;
  const std::string key = VariableKey(name);
  return FindVarIndexOfKey(key, WholeKeyHash(key));
}

void NormaliseDetachedSubscript(std::string& name) {
  if (!Compilation.DetachedCompile) return;
  const size_t open = name.find('[');
  if (open == std::string::npos || name.empty() || name.back() != ']' ||
      name.find('$') != std::string::npos)
    return;
  const std::string inside = name.substr(open + 1, name.size() - open - 2);
  if (inside.empty() || (inside[0] >= '0' && inside[0] <= '9')) return;
  const std::string general = name.substr(0, open) + "[i]";
  if (Workspace.CurrentProblem && FindIn(Workspace.CurrentProblem, VariableKey(general)) == 0)
    name = general;
}

namespace {

// CopyArrayElementInfo for the newest record r (number n) of problem p, of
// key Key.
void CopyArrayElementInfoOfKey(TProblemRec* p, int n, TVariableRec* r, const std::string& key) {
  const size_t open = key.find('[');
  if (open == std::string::npos) return;
  const std::string_view base = std::string_view(key).substr(0, open);
  const std::string_view subscript = std::string_view(key).substr(open);  // "[3]"
  std::string templateKey;
  templateKey.reserve(open + 3);
  templateKey.append(base).append("[I]");
  const int tmpl = FindIn(p, templateKey);

  const int first = FirstElementNoting(p, base, n);
  if (first > 0) {
    r->Units = p->Model.Variables[static_cast<size_t>(first)]->Units;
    r->AutoUnits = 0;
  }

  const TVariableRec* t = tmpl > 0 && tmpl != n ? p->Var(tmpl) : nullptr;
  if (!t) return;
  auto mapLink = [&](int16_t link) -> int16_t {
    if (link <= 0) return link;
    const TVariableRec* linked = p->Var(link);
    if (!linked) return link;
    if (linked->Key.find("[I]") != std::string::npos) {
      std::string element(BaseOf(linked->Key));
      element.append(subscript);
      return static_cast<int16_t>(FindIn(p, element));
    }
    return link;
  };
  r->GuessLink = mapLink(t->GuessLink);
  r->LowerLink = mapLink(t->LowerLink);
  r->UpperLink = mapLink(t->UpperLink);
}

}  // namespace

void CopyArrayElementInfo(const std::string& name) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  const int n = p->Model.VariableCount;
  TVariableRec* r = p->Var(n);
  if (!r) return;
  // The new record's key is its name's, made when it was added.
  if (r->Name == name) CopyArrayElementInfoOfKey(p, n, r, r->Key);
  else CopyArrayElementInfoOfKey(p, n, r, VariableKey(name));
}

namespace {

// AddVariable for a name whose key the caller has made already (Given, with
// its whole-key hash GivenHash), or nullptr.
void AddVariableOfKey(const std::string& name, const std::string* given, uint32_t givenHash) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) {
    Run.ErrorCode = msgStackError;
    return;
  }
  EnsureVariableArrays(p);
  const int limit = Program.MaxVariables > 0 && Program.MaxVariables <= MaxVariablesLimit
                        ? Program.MaxVariables
                        : MaxVariablesLimit;
  if (p->Model.VariableCount + 1 > limit) {
    p->Model.VariableCount = static_cast<int16_t>(limit);
    SetMessageParam(1, std::to_string(limit));
    Run.PendingHelpContext = 17;
    Run.ErrorCode = msgTooManyVariables;
    return;
  }
  const int n = p->Model.VariableCount + 1;
  auto* r = new (std::nothrow) TVariableRec;
  if (!r) {
    Run.ErrorCode = msgOutOfMemory;
    return;
  }
  p->Model.VariableCount = static_cast<int16_t>(n);
  p->Model.Variables[static_cast<size_t>(n)].reset(r);

  if (Compilation.DetachedCompile) {
    std::string stored = name;
    NormaliseDetachedSubscript(stored);
    r->Name.assign(stored, 0, MaxNameLength);
  } else {
    r->Name.assign(name, 0, MaxNameLength);
  }
  // The caller's key serves while the name is the one it was made of.
  if (given && r->Name != name) given = nullptr;
  std::string own;
  const std::string& key = given ? *given : (own = VariableKey(r->Name));
  const uint32_t keyHash = given ? givenHash : WholeKeyHash(key);
  r->IsString = (!key.empty() && key.back() == '$') || key.find("$[") != std::string::npos;

  ApplyFirstLetterDefaults(r);
  r->Value = BlankValue;
  r->GuessLink = r->LowerLink = r->UpperLink = 0;
  r->TableMark = 0;
  r->DisplayStyle = 1;
  if (r->Format.Kind == 2) {  // hidden by the first-letter default
    r->DisplayStyle = 0;
    r->Format.Kind = 3;
  }
  if (r->IsString) {
    r->Format.Kind = 4;
    r->Format.Digits = 0;
    r->Guess = 1;
    r->Value = 1;
  }
  r->FirstUse = 0;
  r->SubscriptWord = -32766;
  r->ReservedWord = 0;
  r->Key = key;
  const int slot = HashSlotIn(p, key, keyHash);
  if (!r->IsString && !key.empty() && key.back() == ']') CopyArrayElementInfoOfKey(p, n, r, r->Key);
  if (slot > 0) {
    p->Model.NameHash[static_cast<size_t>(slot)] = static_cast<int16_t>(n);
    p->Model.NameHashStamps[static_cast<size_t>(slot)] = static_cast<int32_t>(RawKeyHash(key));
    IndexInsert(p, keyHash, slot);
  }
  r->RenumberWord = r->FirstBlock = r->CommonLink = 0;
  r->Uncertainty = BlankValue;
  r->UncertaintyOrder = -32760;
  r->RelativeUncertainty = r->UncertaintyByte = 0;
  r->UncertaintyMark = 0;
  r->ImaginaryPart = 0;
  r->Partner = 0;
  r->SavedValue = r->Value;
  r->IntegralTableWord = 0;
  r->InIncidence = r->AutoUnits = 0;
  // CopyArrayElementInfo may have cleared AutoUnits already; it starts at 0 anyway.

  if (Workspace.MainProblem && p != Workspace.MainProblem) {
    const int m = FindIn(Workspace.MainProblem, key);
    const TVariableRec* mv = Workspace.MainProblem->Var(m);
    if (mv) {
      r->Guess = mv->Guess;
      r->Lower = mv->Lower;
      r->Upper = mv->Upper;
      r->Units = mv->Units;
      r->AutoUnits = 0;
    }
  }
}

}  // namespace

void AddVariable(const std::string& name) { AddVariableOfKey(name, nullptr, 0); }

void NoteVariableUse(int n, const std::string& name) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return;
  TVariableRec* r = p->Var(n);
  if (!r) return;
  if (Compilation.DetachedCompile) {
    if (!name.empty()) r->Name = name.substr(0, MaxNameLength);
    return;
  }
  if (r->FirstUse != 0) return;
  EnsureVariableArrays(p);
  if (p->Work.UnknownCount >= MaxVariablesLimit || p->Model.DisplayCount >= MaxVariablesLimit) return;
  p->Work.UnknownCount = static_cast<int16_t>(p->Work.UnknownCount + 1);
  p->Work.UnknownList[static_cast<size_t>(p->Work.UnknownCount)] = static_cast<int16_t>(n);
  r->FirstUse = p->Work.UnknownCount;
  if (!name.empty()) r->Name.assign(name, 0, MaxNameLength);
  p->Model.DisplayCount = static_cast<int16_t>(p->Model.DisplayCount + 1);
  p->Model.DisplayList[static_cast<size_t>(p->Model.DisplayCount)] = static_cast<int16_t>(n);
}

int FindOrAddVariable(const std::string& name, int textPos, int endPos) {
  return FindOrAddVariable(name, VariableKey(name), textPos, endPos);
}

int FindOrAddVariable(const std::string& name, const std::string& key, int textPos, int endPos) {
  std::string shortened;
  const std::string& cut =
      name.size() > static_cast<size_t>(MaxNameLength) ? (shortened = name.substr(0, MaxNameLength)) : name;
  const uint32_t keyHash = WholeKeyHash(key);
  int n = FindVarIndexOfKey(key, keyHash);
  if (n > 0) {
    NoteVariableUse(n, cut);
    if (Settings.Preferences.UniformCase) {
      const TVariableRec* r = Workspace.CurrentProblem->Var(n);
      if (r) AdjustNameCase(cut, r->Name, textPos, 2, endPos);
    }
    return n;
  }
  if (Run.ErrorCode > 0) return 0;
  AddVariableOfKey(cut, &key, keyHash);
  if (Run.ErrorCode > 0) return 0;
  n = Workspace.CurrentProblem->Model.VariableCount;
  NoteVariableUse(n, cut);
  return n;
}

bool RejectLongName(const std::string& name) {
  if (static_cast<int>(name.size()) <= MaxNameLength) return false;
  SetMessageParam(1, name.substr(0, MaxNameLength));
  Run.ErrorCode = msgNameTooLong;
  return true;
}

void CheckVariableName(const std::string& name) {
  if (name.empty()) return;
  const char first = UpperChar(name[0]);
  if (first < 'A' || first > 'Z') {
    Run.PendingHelpContext = 2;
    SetMessageParam(1, std::string(1, name[0]));
    Run.ErrorCode = msgIllegalVariableName;
    return;
  }
  std::string text = name;  // the subscript parser may rewrite its copy
  const std::string ops = OperatorCharSet();
  int pos = 1;  // 1-based
  while (Run.ErrorCode == 0 && pos <= static_cast<int>(text.size())) {
    const char c = text[static_cast<size_t>(pos - 1)];
    if (c == '[') {
      bool hasSymbol = false;
      int p = pos - 1;  // the parser counts from 0
      // Checking a name creates nothing and asks for no second pass.
      const bool saved = Compilation.SubscriptSyntaxOnly;
      Compilation.SubscriptSyntaxOnly = true;
      const int rc = ParseNameSubscript(text, p, hasSymbol);
      Compilation.SubscriptSyntaxOnly = saved;
      if (rc != 0) {
        Run.ErrorCode = rc;
        break;
      }
      // Continue after the closing bracket (the subscript may have been
      // rewritten as a number).
      pos = p + 2;
      continue;
    }
    if (ops.find(c) != std::string::npos || c == '{' || c == '}' || c == '"') {
      Run.PendingHelpContext = 2;
      SetMessageParam(1, std::string(1, c));
      Run.ErrorCode = msgIllegalVariableName;
      return;
    }
    ++pos;
  }
  if (Run.ErrorCode == 0 && static_cast<int>(text.size()) > MaxNameLength) {
    SetMessageParam(1, "");
    Run.ErrorCode = msgNameTooLong;
  }
}

namespace {

// Slots only ever fill until the table is cleared: a renamed or deleted
// variable rebuilds it from the variables there are.
void RebuildNameHash(TProblemRec* p) {
  p->Model.NameHash.clear();
  p->Model.NameHashStamps.clear();
  EnsureHash(p);
  for (int v = 1; v <= p->Model.VariableCount; ++v) {
    const TVariableRec* x = p->Var(v);
    if (!x || x->Key.empty()) continue;
    const uint32_t h = WholeKeyHash(x->Key);
    const int slot = HashSlotIn(p, x->Key, h);
    if (slot <= 0) continue;
    p->Model.NameHash[static_cast<size_t>(slot)] = static_cast<int16_t>(v);
    p->Model.NameHashStamps[static_cast<size_t>(slot)] = static_cast<int32_t>(RawKeyHash(x->Key));
    IndexInsert(p, h, slot);
  }
}

}  // namespace

void RenameVariable(TProblemRec* p, int n, const std::string& name) {
  TVariableRec* r = p ? p->Var(n) : nullptr;
  if (!r) return;
  r->Name = name.substr(0, MaxNameLength);
  r->Key = VariableKey(r->Name);
  RebuildNameHash(p);
}

void DropVariablesAfter(TProblemRec* p, int count) {
  if (!p || count < 0 || count >= p->Model.VariableCount) return;
  for (int v = count + 1; v <= p->Model.VariableCount; ++v)
    p->Model.Variables[static_cast<size_t>(v)].reset();
  p->Model.VariableCount = static_cast<int16_t>(count);
  RebuildNameHash(p);
}

}  // namespace kov
