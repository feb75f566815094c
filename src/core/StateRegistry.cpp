#include "core/StateRegistry.h"

#include <algorithm>
#include <memory>

namespace kov {

namespace {

// An entry as its file registered it, with the parts other files added, and
// the two made into one.
struct TStateSlot {
  bool Registered = false;  // false while only parts of it are known
  TStateEntry Own;
  std::vector<TStateEntry> Parts;
  TStateEntry Whole;

  void Compose() {
    Whole = Own;
    std::vector<std::function<void()>> resets, keeps;
    if (Own.Reset) resets.push_back(Own.Reset);
    if (Own.Keep) keeps.push_back(Own.Keep);
    for (const TStateEntry& p : Parts) {
      if (p.Reset) resets.push_back(p.Reset);
      if (p.Keep) keeps.push_back(p.Keep);
      Whole.Objects.insert(Whole.Objects.end(), p.Objects.begin(), p.Objects.end());
    }
    auto all = [](std::vector<std::function<void()>> list) -> std::function<void()> {
      if (list.empty()) return {};
      return [list] {
        for (const auto& f : list) f();
      };
    };
    Whole.Reset = all(std::move(resets));
    Whole.Keep = all(std::move(keeps));
  }
};

// Built on first use: registrations run during static initialisation, in an
// order nobody chooses.
std::vector<std::unique_ptr<TStateSlot>>& Slots() {
  static std::vector<std::unique_ptr<TStateSlot>> slots;
  return slots;
}

TStateSlot& SlotNamed(const std::string& name) {
  for (auto& s : Slots())
    if (s->Own.Name == name) return *s;
  Slots().push_back(std::make_unique<TStateSlot>());
  Slots().back()->Own.Name = name;
  return *Slots().back();
}

}  // namespace

void RegisterState(TStateEntry entry) {
  TStateSlot& slot = SlotNamed(entry.Name);
  slot.Own = std::move(entry);
  slot.Registered = true;
  slot.Compose();
}

void RegisterStatePart(TStateEntry part) {
  TStateSlot& slot = SlotNamed(part.Name);
  slot.Parts.push_back(std::move(part));
  slot.Compose();
}

std::vector<const TStateEntry*> StateEntries() {
  std::vector<const TStateEntry*> list;
  for (const auto& s : Slots())
    if (s->Registered) list.push_back(&s->Whole);
  std::stable_sort(list.begin(), list.end(), [](const TStateEntry* a, const TStateEntry* b) {
    if (a->Layer != b->Layer) return a->Layer > b->Layer;
    if (a->Place != b->Place) return a->Place < b->Place;
    return a->Name < b->Name;
  });
  return list;
}

const TStateEntry* FindStateEntry(const std::string& name) {
  for (const auto& s : Slots())
    if (s->Registered && s->Own.Name == name) return &s->Whole;
  return nullptr;
}

void ResetRegisteredState() {
  for (const TStateEntry* e : StateEntries())
    if (e->Reset) e->Reset();
  // Parts whose entry this program does not link.
  for (const auto& s : Slots())
    if (!s->Registered && s->Whole.Reset) s->Whole.Reset();
}

void KeepStartUpState() {
  for (const auto& s : Slots())
    if (s->Whole.Keep) s->Whole.Keep();
}

}  // namespace kov
