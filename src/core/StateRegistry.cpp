#include "core/StateRegistry.h"

#include <algorithm>
#include <memory>

namespace kov {

namespace {

// Built on first use: registrations run during static initialisation, in an
// order nobody chooses.
std::vector<std::unique_ptr<TStateEntry>>& Entries() {
  static std::vector<std::unique_ptr<TStateEntry>> entries;
  return entries;
}

}  // namespace

void RegisterState(TStateEntry entry) {
  auto& entries = Entries();
  for (auto& e : entries)
    if (e->Name == entry.Name) {
      *e = std::move(entry);
      return;
    }
  entries.push_back(std::make_unique<TStateEntry>(std::move(entry)));
}

std::vector<const TStateEntry*> StateEntries() {
  std::vector<const TStateEntry*> list;
  for (const auto& e : Entries()) list.push_back(e.get());
  std::stable_sort(list.begin(), list.end(), [](const TStateEntry* a, const TStateEntry* b) {
    if (a->Layer != b->Layer) return a->Layer > b->Layer;
    if (a->Place != b->Place) return a->Place < b->Place;
    return a->Name < b->Name;
  });
  return list;
}

const TStateEntry* FindStateEntry(const std::string& name) {
  for (const auto& e : Entries())
    if (e->Name == name) return e.get();
  return nullptr;
}

void ResetRegisteredState() {
  for (const TStateEntry* e : StateEntries())
    if (e->Reset) e->Reset();
}

void KeepStartUpState() {
  for (const auto& e : Entries())
    if (e->Keep) e->Keep();
}

const char* StateKindName(TStateKind kind) {
  switch (kind) {
    case TStateKind::Object: return "object";
    case TStateKind::Singleton: return "singleton";
    case TStateKind::HookRegistry: return "hooks";
    case TStateKind::TestSeams: return "test seams";
  }
  return "";
}

}  // namespace kov
