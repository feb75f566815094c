// The small sections of a document: the Min/Max problem, the custom colours
// of the colour dialog and the comments of the main program's variables.
#include "app/DocumentSections.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandState.h"
#include "core/Records.h"
#include "core/Settings.h"
#include "core/TextUtil.h"
#include "core/WorkspaceState.h"

namespace kov {

namespace {

bool VersionBefore(Extended version, Extended gate) { return version + 0.0001L < gate; }

// The 43 stored bytes of the Min/Max problem.
template <class IO, class S>
void MinMaxBlockFields(IO& io, S& m) {
  io.Byte(m.Maximise);
  io.Int16(m.Objective);
  io.Int16(m.MaxCalls);
  io.Real(m.Tolerance);
  io.Int16(m.VarCount);
  for (int i = 1; i <= 10; ++i) io.Int16(m.OldVars[i]);
  io.Int16(m.Method);
  io.Byte(m.StopOnError);
  io.Byte(m.MutationPos);
  io.Int16(m.GeneticPacked);
}

// The main program's variable count (0 without a main program).
int32_t MainVariableCount() {
  return Workspace.MainProblem ? Workspace.MainProblem->Model.VariableCount : 0;
}

}  // namespace

// ---- Min/Max problem ----------------------------------------------------------------

int16_t PackGeneticSizes(int32_t Individuals, int32_t Generations) {
  int p = 4;
  int64_t b = std::llabs(static_cast<int64_t>(Individuals));
  while (b > 16 && p <= 6) {
    ++p;
    b /= 2;
  }
  const int64_t g = std::llabs(static_cast<int64_t>(Generations));
  int k = 8;
  for (int i = 1; i <= 8; ++i)
    if ((int64_t{8} << i) >= g) {
      k = i;
      break;
    }
  return static_cast<int16_t>(p + 100 * k);
}

void UnpackGeneticSizes(int16_t Packed, int32_t& Individuals, int32_t& Generations) {
  const int g = Packed / 100;
  const int p = Packed - 100 * g;
  Generations = 8 << std::clamp(g, 1, 8);
  Individuals = 1 << std::clamp(p, 4, 7);
}

int32_t StoredVariableNumber(int32_t N) {
  if (!Commands.DocumentSections.PurgeVars || !Workspace.MainProblem) return N;
  const TVariableRec* v = Workspace.MainProblem->Var(N);
  return v ? v->RenumberWord : N;
}

void WriteMinMaxSettings(TByteWriter& W) {
  TMinMaxSettings& m = Workspace.MinMaxSettings;
  for (int i = 1; i <= 10; ++i) m.OldVars[i] = m.Vars[i];
  m.GeneticPacked = PackGeneticSizes(m.Individuals, m.Generations);
  // The objective and the independent variables under the numbers the
  // variables have in this file (a purging save renumbers them).
  TMinMaxSettings stored = m;
  stored.Objective = static_cast<int16_t>(StoredVariableNumber(m.Objective));
  for (int i = 1; i <= 10; ++i) stored.OldVars[i] = static_cast<int16_t>(StoredVariableNumber(m.OldVars[i]));
  MinMaxBlockFields(W, stored);
}

bool ReadMinMaxSettings(TByteReader& R, Extended Version) {
  TMinMaxSettings m = Workspace.MinMaxSettings;
  MinMaxBlockFields(R, m);
  // A count beyond the list would let the optimiser read past it.
  if (R.Failed() || m.VarCount < 0 || m.VarCount > MaxMinMaxVariables) return false;
  for (int i = 1; i <= 10; ++i) m.Vars[i] = m.OldVars[i];
  if (VersionBefore(Version, 7.091L) || m.MutationPos == 0 || m.MutationPos > 8) m.MutationPos = 3;
  if (VersionBefore(Version, 6.742L)) m.StopOnError = 1;
  if (VersionBefore(Version, 6.78L)) {
    m.Individuals = 32;
    m.Generations = 128;
  } else {
    UnpackGeneticSizes(m.GeneticPacked, m.Individuals, m.Generations);
  }
  Workspace.MinMaxSettings = m;
  return true;
}

// ---- Custom colours -----------------------------------------------------------------

void WriteCustomColours(TByteWriter& W) {
  const std::vector<std::string>& colours = Settings.CustomColours;
  W.I32(static_cast<int32_t>(colours.size()));
  for (const std::string& c : colours) {
    const size_t n = std::min<size_t>(c.size(), 255);
    W.I32(static_cast<int32_t>(n + 1));
    W.ShortStr(c, static_cast<int>(n));
  }
}

bool ReadCustomColours(TByteReader& R, Extended) {
  const int32_t count = R.I32();
  if (R.Failed() || count < 0 || static_cast<size_t>(count) > R.Remaining() / 4) return false;
  if (count == 0) return true;  // the dialog keeps its colours
  std::vector<std::string> colours;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = R.I32();
    if (R.Failed() || n < 1 || n > 256 || static_cast<size_t>(n) > R.Remaining()) return false;
    // The short string within its n bytes: a length byte beyond them is cut.
    const int length = std::min<int>(R.U8(), n - 1);
    std::string c(static_cast<size_t>(n - 1), '\0');
    R.Bytes(reinterpret_cast<uint8_t*>(c.data()), c.size());
    c.resize(length);
    colours.push_back(std::move(c));
  }
  if (R.Failed()) return false;
  Settings.CustomColours = std::move(colours);
  return true;
}

// ---- Variable comments --------------------------------------------------------------

void WriteComments(TByteWriter& W) {
  const int32_t k = MainVariableCount();
  const std::vector<std::string>& comments = Workspace.VariableComments;
  // A purging save renumbers the variables (their new numbers are set by the
  // variables section): the comments are stored for the kept variables in
  // their new order, as many as the file holds variables; stored for the old
  // count, a read would pass them over and every comment would be lost.
  std::vector<const std::string*> kept;
  bool purged = false;
  if (Commands.DocumentSections.PurgeVars && Workspace.MainProblem) {
    purged = true;
    for (int32_t v = 1; v <= k; ++v) {
      const TVariableRec* var = Workspace.MainProblem->Var(v);
      if (!var || var->RenumberWord <= 0) continue;
      kept.push_back(static_cast<size_t>(v) < comments.size() ? &comments[static_cast<size_t>(v)] : nullptr);
    }
  }
  std::string text;
  if (purged) {
    W.I32(static_cast<int32_t>(kept.size()));
    if (!comments.empty()) text += comments[0];
    text += "\r\n";
    for (const std::string* c : kept) {
      if (c) text += *c;
      text += "\r\n";
    }
  } else {
    W.I32(k);
    // The list as one text: each entry followed by a line break, one entry
    // per variable and one more (as a read gives it), so that a document
    // saves the same before and after it is read back.
    const size_t entries = std::max(comments.size(), static_cast<size_t>(std::max(k, 0)) + 1);
    for (size_t i = 0; i < entries; ++i) {
      if (i < comments.size()) text += comments[i];
      text += "\r\n";
    }
  }
  W.I32(static_cast<int32_t>(text.size() + 1));
  W.Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  W.U8(0);
  W.I32(0);
}

bool ReadComments(TByteReader& R, Extended) {
  const int32_t k = MainVariableCount();
  std::vector<std::string>& comments = Workspace.VariableComments;
  comments.assign(static_cast<size_t>(k) + 1, std::string());
  const int32_t stored = R.I32();
  if (R.Failed()) return false;
  const int32_t n = R.I32();
  if (R.Failed() || n < 1 || static_cast<size_t>(n) > R.Remaining()) return false;
  // Comments of another set of variables are not this document's: passed
  // over, every comment stays empty.
  if (stored != k) {
    R.Skip(static_cast<size_t>(n));
    R.I32();
    return !R.Failed();
  }
  std::string text(static_cast<size_t>(n), '\0');
  R.Bytes(reinterpret_cast<uint8_t*>(text.data()), text.size());
  R.I32();  // end mark
  if (R.Failed()) return false;
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  std::vector<std::string> lines = SplitTextLines(text);
  // Every variable keeps a comment entry.
  if (lines.size() < static_cast<size_t>(k) + 1) lines.resize(static_cast<size_t>(k) + 1);
  comments = std::move(lines);
  return true;
}

}  // namespace kov
