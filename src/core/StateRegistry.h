// The one list of the program's state: every object of program-wide state,
// every function-local singleton that keeps state between calls, every table
// of hooks and the test seams, each with the reset that gives it back its
// starting values. ResetEngineState (app/CommandState.h) walks the list.
//
// An entry is registered by the file that defines the object it describes
// (a TStateRegistration beside the definition), so a program that links the
// object also links its entry, and the order of static initialisation does
// not matter: the reset order is the entries' layer, upper layers first, then
// their place within the layer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kov {

enum class TStateKind {
  Object,        // a named object of program-wide state
  Singleton,     // a function-local object that keeps state between calls
  HookRegistry,  // a table of hooks the start-up fills in
  TestSeams,     // the replacements tests give the dialogs' modal runs
};

// The layers, bottom to top, in the order the build links them (src/CMakeLists.txt
// for the engine, the kov_ui_layer calls of the top CMakeLists.txt for the
// windows): the engine's, then the windows' above them.
enum TStateLayer : int {
  slCore = 0,
  slUnits,
  slProperties,
  slTables,
  slSolver,
  slCompiler,
  slAnalysis,
  slPlot,
  slDiagram,
  slApp,
  slMacro,
  slViews,
  slCoreUi = 20,
  slUnitsUi,
  slTablesUi,
  slPlotUi,
  slViewsUi,
  slDiagramUi,
  slAnalysisUi,
  slMacroUi,
  slAppUi,
};

// Where an object an entry resets lies in memory: the check of the program's
// variables of static storage (tests/inventory) finds by it which of them the
// list covers.
struct TStateSpan {
  const void* Address = nullptr;
  size_t Size = 0;
};

template <class T>
TStateSpan SpanOf(const T& object) {
  return {&object, sizeof(T)};
}

struct TStateEntry {
  std::string Name;  // as the state table of docs/developers.md names it
  std::string Home;  // the header that declares it
  TStateKind Kind = TStateKind::Object;
  int Layer = slCore;
  int Place = 0;  // order within the layer, lower first
  std::function<void()> Reset;
  // Remembers what the start-up made of it (a hook table's wiring, the
  // built-in routines), which Reset then restores.
  std::function<void()> Keep;
  // The objects Reset gives back (the helpers below fill it in, and the
  // registration adds itself).
  std::vector<TStateSpan> Objects;
};

// Adds Entry, or replaces the entry of the same name.
void RegisterState(TStateEntry entry);
// Adds to the entry of Part's name (made by RegisterState, before or after)
// what another file of it holds: its reset and kept wiring run after the
// entry's own, and its objects join the entry's. Only the name of Part counts.
void RegisterStatePart(TStateEntry part);
// The entries in reset order.
std::vector<const TStateEntry*> StateEntries();
const TStateEntry* FindStateEntry(const std::string& name);
// Resets every entry, in reset order.
void ResetRegisteredState();
// Remembers the present wiring of every hook table, and whatever else the
// start-up made, as what a reset restores (the start-up calls it once it has
// filled them in).
void KeepStartUpState();

struct TStateRegistration {
  explicit TStateRegistration(TStateEntry entry) {
    entry.Objects.push_back(SpanOf(*this));
    RegisterState(std::move(entry));
  }
};

// A part of an entry registered in another file (RegisterStatePart).
struct TStatePartRegistration {
  explicit TStatePartRegistration(TStateEntry part) {
    part.Objects.push_back(SpanOf(*this));
    RegisterStatePart(std::move(part));
  }
};

// An object whose type has a Reset().
template <class T>
TStateEntry StateObject(const char* name, const char* home, int layer, T& object, int place = 0) {
  return {name, home, TStateKind::Object, layer, place, [&object] { object.Reset(); }, {}, {SpanOf(object)}};
}

// An object or singleton given back its default-constructed value.
template <class T>
TStateEntry StateValue(const char* name, const char* home, TStateKind kind, int layer, T& object,
                       int place = 0) {
  return {name, home, kind, layer, place, [&object] { object = T{}; }, {}, {SpanOf(object)}};
}

// A table of hooks: a reset restores the wiring kept by KeepStartUpState, or
// empties the table when none was kept.
template <class T>
TStateEntry StateHooks(const char* name, const char* home, int layer, T& table, int place = 0) {
  auto kept = std::make_shared<T>();
  return {name,  home, TStateKind::HookRegistry, layer, place, [&table, kept] { table = *kept; },
          [&table, kept] { *kept = table; }, {SpanOf(table)}};
}

// Several hooks of one file as one table (dispatch tables, a handler and the
// one it passes on to): a reset restores what KeepStartUpState kept of each.
template <class... T>
TStateEntry StateHookSet(const char* name, const char* home, int layer, int place, T&... tables) {
  auto kept = std::make_shared<std::tuple<T...>>();
  return {name,
          home,
          TStateKind::HookRegistry,
          layer,
          place,
          [&tables..., kept] { std::tie(tables...) = *kept; },
          [&tables..., kept] { *kept = std::tie(tables...); },
          {SpanOf(tables)...}};
}

// Objects given back the values they hold when the entry is made: their
// starting values, when the entry stands after them in the file that defines
// them (or makes them, for a function's own object).
template <class... T>
TStateEntry StateStartValues(const char* name, const char* home, TStateKind kind, int layer, int place,
                             T&... objects) {
  auto start = std::make_shared<std::tuple<T...>>(objects...);
  return {name, home, kind, layer, place, [&objects..., start] { std::tie(objects...) = *start; }, {},
          {SpanOf(objects)...}};
}

// A window the program makes once and keeps (a guarded pointer such as
// QPointer): a reset closes it, and its next use makes it afresh.
template <class P>
TStateEntry StateWindow(const char* name, const char* home, int layer, P& window, int place = 0) {
  return {name, home, TStateKind::Singleton, layer, place, [&window] {
            delete window.data();
            window = nullptr;
          }, {}, {SpanOf(window)}};
}

}  // namespace kov
