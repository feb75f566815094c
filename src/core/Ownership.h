// Owning pointers of the engine's chained records.
//
// A chain whose links own their successors holds each record in a
// TOwningLink: the head field and every Next field. Code that walks the chain
// reads a link as a plain pointer; only the code that links or unlinks a
// record moves ownership. Records owned by a container instead (an equation
// record is reached from several links inside a routine body) are kept in a
// TRecordStore with plain links between them.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

namespace kov {

template <class T>
void DestroyOwned(T* p) {
  std::default_delete<T>()(p);
}

// The deleter is chosen where the record is made, so that a record type may
// own records of a layer above it (an equation record its substance objects)
// and still be destroyed where that type is incomplete.
template <class T>
using TOwned = std::unique_ptr<T, void (*)(T*)>;

template <class T>
TOwned<T> AdoptOwned(std::unique_ptr<T> p) {
  return TOwned<T>(p.release(), &DestroyOwned<T>);
}

// Makes a record; throws std::bad_alloc like make_unique.
template <class T, class... Args>
TOwned<T> MakeOwned(Args&&... args) {
  return AdoptOwned(std::make_unique<T>(std::forward<Args>(args)...));
}

// As MakeOwned, but an empty pointer when memory is exhausted (the caller
// reports it, as after new (std::nothrow)).
template <class T>
TOwned<T> MakeOwnedOrNull() noexcept {
  try {
    return MakeOwned<T>();
  } catch (const std::bad_alloc&) {
    return TOwned<T>(nullptr, &DestroyOwned<T>);
  }
}

template <class T>
class TOwningLink {
 public:
  TOwningLink() noexcept = default;
  TOwningLink(TOwned<T> p) noexcept : p_(std::move(p)) {}
  // A copied record does not share what the original owns: its link starts
  // empty, and the copier links copies of its own if it wants them. Explicit,
  // so that a link is never copied by accident (read it as a pointer).
  explicit TOwningLink(const TOwningLink&) noexcept {}
  TOwningLink& operator=(const TOwningLink& o) noexcept {
    if (this != &o) p_.reset();
    return *this;
  }
  TOwningLink(TOwningLink&&) noexcept = default;
  TOwningLink& operator=(TOwningLink&&) noexcept = default;
  TOwningLink& operator=(TOwned<T> p) noexcept {
    p_ = std::move(p);
    return *this;
  }
  TOwningLink& operator=(std::nullptr_t) noexcept {
    p_.reset();
    return *this;
  }

  operator T*() const noexcept { return p_.get(); }
  T* operator->() const noexcept { return p_.get(); }
  T* get() const noexcept { return p_.get(); }
  // Gives the record (and what it links) up to the caller; the link is empty.
  TOwned<T> Take() noexcept { return TOwned<T>(std::move(p_)); }

 private:
  // An empty link needs no deleter: the type may be incomplete here.
  TOwned<T> p_{nullptr, nullptr};
};

// The owner of records linked by plain pointers: adding, taking out and
// freeing one record cost constant time, and a whole set of records changes
// owner by a move.
template <class T>
class TRecordStore {
 public:
  T* Add(std::unique_ptr<T> r) {
    T* raw = r.get();
    if (raw) records_.emplace(raw, std::move(r));
    return raw;
  }
  // The record r leaves the store to the caller (empty when not held here).
  std::unique_ptr<T> Take(const T* r) {
    auto it = records_.find(r);
    if (it == records_.end()) return nullptr;
    std::unique_ptr<T> out = std::move(it->second);
    records_.erase(it);
    return out;
  }
  void Free(const T* r) { records_.erase(r); }
  bool Holds(const T* r) const { return records_.count(r) != 0; }
  void Clear() { records_.clear(); }
  size_t Size() const { return records_.size(); }
  // Every record of `other` joins this store.
  void Absorb(TRecordStore&& other) {
    if (records_.empty()) {
      records_.swap(other.records_);
      return;
    }
    records_.merge(other.records_);
  }

 private:
  std::unordered_map<const T*, std::unique_ptr<T>> records_;
};

}  // namespace kov
