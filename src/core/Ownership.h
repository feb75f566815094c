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
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The deleter of every owned record of type T. Records are made where T is
// complete and handed on as TOwned<T>, always with DestroyOwned<T>; a link
// keeps only the record's address and takes the deleter from here, so that
// the many links of an equation record cost one pointer each.
template <class T>
inline void (*OwnedDeleter)(T*) = nullptr;

template <class T>
class TOwningLink {
 public:
  TOwningLink() noexcept = default;
  TOwningLink(TOwned<T> p) noexcept : p_(Adopt(std::move(p))) {}
  // A copied record does not share what the original owns: its link starts
  // empty, and the copier links copies of its own if it wants them. Explicit,
  // so that a link is never copied by accident (read it as a pointer).
  explicit TOwningLink(const TOwningLink&) noexcept {}
  TOwningLink& operator=(const TOwningLink& o) noexcept {
    if (this != &o) Replace(nullptr);
    return *this;
  }
  TOwningLink(TOwningLink&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  TOwningLink& operator=(TOwningLink&& o) noexcept {
    if (this != &o) Replace(std::exchange(o.p_, nullptr));
    return *this;
  }
  TOwningLink& operator=(TOwned<T> p) noexcept {
    Replace(Adopt(std::move(p)));
    return *this;
  }
  TOwningLink& operator=(std::nullptr_t) noexcept {
    Replace(nullptr);
    return *this;
  }
  ~TOwningLink() { Replace(nullptr); }

  operator T*() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T* get() const noexcept { return p_; }
  // Gives the record (and what it links) up to the caller; the link is empty.
  TOwned<T> Take() noexcept {
    T* p = std::exchange(p_, nullptr);
    return TOwned<T>(p, p ? OwnedDeleter<T> : nullptr);
  }

 private:
  static T* Adopt(TOwned<T> p) noexcept {
    if (p) OwnedDeleter<T> = p.get_deleter();
    return p.release();
  }
  // As a unique_ptr's reset: the new record is linked before the old one goes.
  void Replace(T* p) noexcept {
    T* old = std::exchange(p_, p);
    if (old) OwnedDeleter<T>(old);
  }

  T* p_ = nullptr;
};

// The owner of records linked by plain pointers: adding, taking out and
// freeing one record cost constant time, and a whole set of records changes
// owner by a move.
template <class T>
class TRecordStore {
 public:
  TRecordStore() noexcept = default;
  TRecordStore(const TRecordStore&) = delete;
  TRecordStore& operator=(const TRecordStore&) = delete;
  TRecordStore(TRecordStore&& o) noexcept { Swap(o); }
  TRecordStore& operator=(TRecordStore&& o) noexcept {
    if (this != &o) {
      Clear();
      Swap(o);
    }
    return *this;
  }
  ~TRecordStore() { Clear(); }

  T* Add(std::unique_ptr<T> r) {
    T* raw = r.get();
    if (!raw) return raw;
    if (Find(raw) != NotHeld) {  // held already: the same record, kept once
      r.release();
      return raw;
    }
    Reserve(size_ + 1);
    Place(r.release());
    ++size_;
    return raw;
  }
  // The record r leaves the store to the caller (empty when not held here).
  std::unique_ptr<T> Take(const T* r) {
    const size_t k = Find(r);
    if (k == NotHeld) return nullptr;
    std::unique_ptr<T> out(slots_[k]);
    Vacate(k);
    return out;
  }
  void Free(const T* r) {
    const size_t k = Find(r);
    if (k == NotHeld) return;
    T* doomed = slots_[k];
    Vacate(k);
    std::default_delete<T>()(doomed);
  }
  bool Holds(const T* r) const { return Find(r) != NotHeld; }
  void Clear() {
    // Emptied first: a record's destructor may look at its store.
    std::vector<T*> old;
    old.swap(slots_);
    size_ = 0;
    used_ = 0;
    for (T* p : old)
      if (p && p != Gone()) std::default_delete<T>()(p);
  }
  size_t Size() const { return size_; }
  // Every record of `other` joins this store.
  void Absorb(TRecordStore&& other) {
    if (size_ == 0) {
      Clear();
      Swap(other);
      return;
    }
    Reserve(size_ + other.size_);
    for (T*& p : other.slots_) {
      if (!p || p == Gone()) continue;
      if (Find(p) == NotHeld) {
        Place(p);
        ++size_;
      }
      p = nullptr;  // held here now (a record held by both is kept once)
    }
    other.Clear();
  }

 private:
  // Open addressing with linear probing over the records' addresses: one
  // array, no allocation per record. A freed slot keeps a mark so that
  // probing goes on past it.
  static constexpr size_t NotHeld = static_cast<size_t>(-1);
  static T* Gone() noexcept { return reinterpret_cast<T*>(alignof(T)); }
  size_t Home(const T* r) const noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(r);
    return static_cast<size_t>((a >> 4) * 0x9E3779B97F4A7C15ull) & (slots_.size() - 1);
  }
  size_t Find(const T* r) const noexcept {
    if (slots_.empty() || !r) return NotHeld;
    const size_t mask = slots_.size() - 1;
    for (size_t k = Home(r);; k = (k + 1) & mask) {
      T* p = slots_[k];
      if (p == r) return k;
      if (!p) return NotHeld;
    }
  }
  void Place(T* r) noexcept {
    const size_t mask = slots_.size() - 1;
    size_t k = Home(r);
    while (slots_[k] && slots_[k] != Gone()) k = (k + 1) & mask;
    if (!slots_[k]) ++used_;
    slots_[k] = r;
  }
  void Vacate(size_t k) noexcept {
    slots_[k] = Gone();
    --size_;
  }
  // Room for `want` records, slots (live or freed) at most three quarters used.
  void Reserve(size_t want) {
    if (!slots_.empty() && (used_ + (want - size_)) * 4 <= slots_.size() * 3) return;
    size_t n = 16;
    while (n * 3 < want * 4 + 4) n *= 2;
    std::vector<T*> old(n, nullptr);
    old.swap(slots_);
    used_ = 0;
    for (T* p : old)
      if (p && p != Gone()) Place(p);
  }
  void Swap(TRecordStore& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(size_, o.size_);
    std::swap(used_, o.used_);
  }

  std::vector<T*> slots_;
  size_t size_ = 0;  // records held
  size_t used_ = 0;  // slots not empty: records and freed marks
};

}  // namespace kov
