/*
 * Moves the variables of Workspace.CurrentProblem between memory and the document's byte stream.
 * Saving first numbers the variables to be kept, then writes their count and one record each from
 * a cleaned copy. Loading checks the count against the limit and the bytes left, decodes each
 * record into a local one, and merges it into the problem, repairing old or out-of-range values
 * and resetting working state. One field list serves both directions, so the two layouts cannot
 * drift apart. Load failures show as a false result, in some cases with Run.ErrorCode set as well.
 */
#include "app/DocumentVariables.h"

#include <cmath>

#include "app/CommandState.h"
#include "app/DecimalSeparator.h"
#include "app/DocumentFile.h"
#include "compiler/VarTable.h"
#include "core/Numbers.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/WorkspaceState.h"
#include "core/MessageNumbers.h"
#include "diagram/DiagramModel.h"
#include "tables/TableModel.h"
#include "tables/TableState.h"

namespace kov {

namespace {

// The stored part of TVariableRec, in stored order. Offset 71 and the i16 at
// 118 are in-memory state kept as stored.
template <class IO, class V>
void VariableFields(IO& io, V& v, int size) {
  io.Text(v.Name, 30);            // 0
  io.Real(v.Value);               // 31
  io.Real(v.Guess);               // 41
  io.Real(v.Lower);               // 51
  io.Real(v.Upper);               // 61
  io.Byte(v.InIncidence);         // 71
  io.Int16(v.FirstUse);           // 72
  io.Byte(v.Format.Kind);         // 74
  io.Int16(v.Format.Digits);      // 75
  io.Text(v.Units, 30);           // 77
  io.Int16(v.GuessLink);          // 108
  io.Int16(v.LowerLink);          // 110
  io.Int16(v.UpperLink);          // 112
  io.Int16(v.KeyVariable);        // 114
  io.Int16(v.SubscriptWord);      // 116
  // The short record ends after SubscriptWord, at 116 + 2 = 118 bytes. Reading one leaves the last
  // two fields untouched, so the caller has to fill them.
  if (size >= VariableRecordSize) {
    io.Int16(v.ReservedWord);     // 118
    io.Int16(v.DisplayStyle);     // 120
  }
}

// Matches keys such as A$ and A$[2], and in complex mode also A$_R. The empty test must come first
// because back() needs a character.
bool IsStringName(const std::string& key, bool complexMode) {
  return (!key.empty() && key.back() == '$') || key.find("$[") != std::string::npos ||
         (complexMode && key.find("$_R") != std::string::npos);
}

}  // namespace

void UpgradeOldLimits(Extended& Lower, Extended& Upper) {
  // The negated comparison also turns a NaN limit into infinity. 9E98 itself becomes infinite,
  // while 8E98 stays as stored.
  if (!(Upper < 9E98L)) Upper = InfinityValue;
  if (!(Lower > -9E98L)) Lower = -InfinityValue;
}

void WriteVariableRecord(TByteWriter& W, const TVariableRec& V) {
  VariableFields(W, V, VariableRecordSize);
}

void ReadVariableRecord(TByteReader& R, TVariableRec& V, int Size) {
  VariableFields(R, V, Size);
}

void WriteVariables(TByteWriter& W, bool Purge) {
  TProblemRec* p = Workspace.CurrentProblem;
  const int count = p ? p->Model.VariableCount : 0;
  for (int i = 1; i <= count; ++i) {
    TVariableRec* v = p->Var(i);
    // Marks left by an earlier save would otherwise keep a variable that is no longer used.
    if (v) v->RenumberWord = 0, v->TableMark = 0;
  }
  // Any problem other than the main one is written whole, even when Purge is set.
  const bool purging = Purge && p == Workspace.MainProblem;
  if (purging) {
    // A variable shown in a column of a parametric table is kept.
    auto markColumns = [&](const TTableColumn* c) {
      for (; c; c = c->Next.get())
        if (TVariableRec* v = p->Var(c->VarIndex)) v->TableMark = 1;
    };
    if (Tables.TableForms[1]) markColumns(Tables.TableForms[1]->Columns.get());
    for (const auto& t : Tables.TableLists[1])
      if (t) markColumns(t->Columns.get());
    // So is the variable of a diagram input or output box: the box would
    // otherwise lose its variable and become plain text.
    for (const TDiagramTextRec& t : Diagram().Texts)
      if ((t.Kind == dkInput || t.Kind == dkOutput) && t.VarIndex >= 1 && t.VarIndex <= count)
        if (TVariableRec* v = p->Var(t.VarIndex)) v->TableMark = 1;
  }
  int kept = 0;
  for (int i = 1; i <= count; ++i) {
    TVariableRec* v = p->Var(i);
    if (!v) continue;
    // Numbering is finished before any record is written because a link may point forward. If
    // variable 2 of 4 is dropped, the new numbers are 1, 0, 2, 3: a link to 4 becomes 3 and a link
    // to 2 becomes 0.
    if (!purging || v->FirstUse != 0 || v->TableMark != 0) v->RenumberWord = static_cast<int16_t>(++kept);
  }
  // The write loop below skips exactly the variables numbered 0, so this count matches the records
  // that follow.
  W.I16(static_cast<int16_t>(kept));
  auto newNumber = [&](int16_t link) -> int16_t {
    const TVariableRec* t = p->Var(link);
    return t ? t->RenumberWord : 0;
  };
  for (int i = 1; i <= count; ++i) {
    const TVariableRec* v = p->Var(i);
    if (!v || v->RenumberWord == 0) continue;
    // The changes below go into the file only; the variable in memory keeps its own values and
    // links.
    TVariableRec copy = *v;
    if (copy.Value == -9999) copy.Value = copy.SavedValue;
    // The reader clears AutoUnits, so units stored here would come back looking like entered ones.
    if (copy.AutoUnits) copy.Units.clear();
    // The compiler's own use of this word means nothing in a file: every
    // reader sets it to -32,766, so that is what is stored.
    copy.SubscriptWord = -32766;
    if (purging) {
      copy.GuessLink = newNumber(copy.GuessLink);
      copy.LowerLink = newNumber(copy.LowerLink);
      copy.UpperLink = newNumber(copy.UpperLink);
    }
    WriteVariableRecord(W, copy);
  }
}

bool ReadVariables(TByteReader& R, Extended Version) {
  TProblemRec* p = Workspace.CurrentProblem;
  if (!p) return false;
  const int16_t k = R.I16();
  if (R.Failed() || k < 0) return false;
  if (k > MaxDocumentVariables) {
    SetMessageParam(1, std::to_string(k));
    Run.ErrorCode = msgTooManyDocumentVariables;
    return false;
  }
  const int size = Version < 3.2L ? OldVariableRecordSize : VariableRecordSize;
  // Never trust the count beyond what the file holds.
  if (!R.Has(static_cast<size_t>(k) * static_cast<size_t>(size))) {
    // This comes before the first AddVariable, so a section cut short adds nothing. 100 full
    // records need 12,200 bytes.
    Run.ErrorCode = msgReadOperationsAborted;
    return false;
  }
  const bool complexMode = Workspace.MainProblem && Workspace.MainProblem->Model.ComplexMode;
  // With equal counts, record i overwrites variable i by position, without comparing names.
  const bool reuse = p->Model.VariableCount == k;
  for (int i = 1; i <= k && Run.ErrorCode == 0; ++i) {
    TVariableRec stored;
    ReadVariableRecord(R, stored, size);
    // A name written under the other separator ("B[1;2]" under ",") is
    // stored as the equations text now names it, so that its guess, limits
    // and units stay with it.
    if (Settings.FileDecimalSeparator != Settings.DecimalSeparator)
      ConvertNameSeparators(stored.Name, Settings.DecimalSeparator);
    if (size < VariableRecordSize) stored.ReservedWord = 0, stored.DisplayStyle = 1;
    TVariableRec* v = nullptr;
    if (reuse) {
      v = p->Var(i);
    } else {
      // Links are record numbers, so record i has to become variable i; that holds only when the
      // list starts empty.
      AddVariable(stored.Name);
      if (Run.ErrorCode != 0) return false;
      v = p->Var(p->Model.VariableCount);
    }
    if (!v) return false;
    const int16_t firstUse = v->FirstUse;
    const std::string key = v->Key.empty() ? VariableKey(stored.Name) : v->Key;
    TVariableRec& r = *v;
    r.Name = stored.Name;
    r.Value = stored.Value;
    r.Guess = stored.Guess;
    r.Lower = stored.Lower;
    r.Upper = stored.Upper;
    r.InIncidence = stored.InIncidence;
    // A variable that already existed keeps its current FirstUse; a newly added one takes the
    // stored value.
    r.FirstUse = reuse ? firstUse : stored.FirstUse;
    r.Format = stored.Format;
    r.Units = stored.Units;
    r.GuessLink = stored.GuessLink;
    r.LowerLink = stored.LowerLink;
    r.UpperLink = stored.UpperLink;
    r.KeyVariable = stored.KeyVariable;
    r.ReservedWord = stored.ReservedWord;
    r.DisplayStyle = stored.DisplayStyle;
    r.Key = key;
    if (Version < 3.34L) r.DisplayStyle = 1;
    if (IsStringName(key, complexMode)) {
      // Format kind 4 and IsString are kept in step: a string gets both, and any other variable
      // stored with kind 4 falls back to 3.
      r.Value = r.Guess = 1.0L;
      r.Format.Kind = 4;
      r.IsString = 1;
    } else {
      r.IsString = 0;
      if (r.Format.Kind == 4) r.Format.Kind = 3;
    }
    if (r.Format.Kind > 6) r.Format.Kind = 3;
    auto inRange = [&](int16_t& link) {
      // The bound is k, not i, since a link may name a record not yet read. With k = 10, links of
      // 11 or -1 become 0.
      if (link < 1 || link > k) link = 0;
    };
    inRange(r.GuessLink);
    inRange(r.LowerLink);
    inRange(r.UpperLink);
    // None of this working state is taken from the record; a reused variable may still hold values
    // from before.
    r.RenumberWord = 0;
    r.AutoUnits = 0;
    r.Uncertainty = BlankValue;
    r.UncertaintyOrder = -32760;
    r.RelativeUncertainty = r.UncertaintyByte = 0;
    r.UncertaintyMark = 0;
    r.SubscriptWord = -32766;
    r.FirstBlock = 0;
    r.CommonLink = 0;
    r.TableMark = 0;
    r.IntegralTableWord = 0;
    // Taken after the string handling, so a string's SavedValue is 1 as well.
    r.SavedValue = r.Value;
    if (Version < 6.89L) r.KeyVariable = 0;
    if (Version < 4.72L) UpgradeOldLimits(r.Lower, r.Upper);
  }
  // Records merged before a failure stay in the problem; nothing is rolled back here.
  return !R.Failed() && Run.ErrorCode == 0;
}

bool ReadLetterDefaults(TByteReader& R, Extended Version) {
  if (!R.Has(DefaultVarTableSize)) {
    R.Skip(R.Remaining() + 1);
    return false;
  }
  TDefaultVarTable t;
  ReadDefaultVarTable(R, t);
  for (TDefaultVarRec& d : t) {
    if (Version < 4.3231L) d.Format.Kind = 3;
    if (d.Format.Kind > 6) d.Format.Kind = 3;
    if (Version < 4.72L) UpgradeOldLimits(d.Lower, d.Upper);
  }
  // Assigned only once the whole table is read and upgraded, so a short section leaves the
  // previous defaults in place.
  Settings.DefaultVarInfo = t;
  return true;
}

}  // namespace kov
