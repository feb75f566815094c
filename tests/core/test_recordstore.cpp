// The record store owns records reached by plain pointers: every record added
// is destroyed exactly once (by Free, Clear or the store's end) unless it was
// taken out, and the store answers Holds correctly after any mix of adding,
// taking and freeing, including after it has grown and reused freed slots.
// An owning link costs one pointer and destroys what it owns exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Ownership.h"

using kov::TOwningLink;
using kov::TRecordStore;

namespace {

struct TCounted {
  explicit TCounted(int* alive) : Alive(alive) { ++*Alive; }
  ~TCounted() { --*Alive; }
  int* Alive;
};

std::unique_ptr<TCounted> Make(int& alive) { return std::make_unique<TCounted>(&alive); }

TEST(RecordStore, AddTakeFreeAndClearDestroyEachRecordOnce) {
  int alive = 0;
  {
    TRecordStore<TCounted> s;
    TCounted* a = s.Add(Make(alive));
    TCounted* b = s.Add(Make(alive));
    TCounted* c = s.Add(Make(alive));
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(s.Size(), 3u);
    // Taken: the caller owns it now.
    std::unique_ptr<TCounted> taken = s.Take(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_FALSE(s.Holds(b));
    EXPECT_EQ(s.Take(b), nullptr);  // not held any more
    EXPECT_EQ(alive, 3);
    // Freed: destroyed at once; freeing again or freeing a stranger does nothing.
    s.Free(a);
    EXPECT_EQ(alive, 2);
    s.Free(a);
    s.Free(taken.get());
    EXPECT_EQ(alive, 2);
    EXPECT_TRUE(s.Holds(c));
    EXPECT_EQ(s.Size(), 1u);
    // The same record added twice is held once.
    s.Add(std::move(taken));
    EXPECT_EQ(s.Add(std::unique_ptr<TCounted>(c)), c);
    EXPECT_EQ(s.Size(), 2u);
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(s.Add(nullptr), nullptr);
  }
  EXPECT_EQ(alive, 0);  // the store's end destroyed the rest
}

TEST(RecordStore, ManyRecordsWithFreedSlotsReusedStayFindable) {
  int alive = 0;
  TRecordStore<TCounted> s;
  std::vector<TCounted*> held;
  // Rounds of adding and freeing every other record: the table grows and
  // fills freed slots again; every live record must stay findable.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 1000; ++i) held.push_back(s.Add(Make(alive)));
    std::vector<TCounted*> kept;
    for (size_t i = 0; i < held.size(); ++i) {
      if (i % 2 == 0) s.Free(held[i]);
      else kept.push_back(held[i]);
    }
    held.swap(kept);
    ASSERT_EQ(s.Size(), held.size());
    ASSERT_EQ(alive, static_cast<int>(held.size()));
    for (TCounted* r : held) ASSERT_TRUE(s.Holds(r));
  }
  s.Clear();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_FALSE(s.Holds(held.front()));
}

TEST(RecordStore, AbsorbAndMoveHandOverOwnership) {
  int alive = 0;
  TRecordStore<TCounted> a, b;
  TCounted* x = a.Add(Make(alive));
  TCounted* y = b.Add(Make(alive));
  TCounted* z = b.Add(Make(alive));
  a.Absorb(std::move(b));
  EXPECT_EQ(a.Size(), 3u);
  EXPECT_EQ(b.Size(), 0u);
  EXPECT_TRUE(a.Holds(x) && a.Holds(y) && a.Holds(z));
  EXPECT_FALSE(b.Holds(y));
  EXPECT_EQ(alive, 3);
  // Into an empty store.
  TRecordStore<TCounted> c;
  c.Absorb(std::move(a));
  EXPECT_TRUE(c.Holds(x) && c.Holds(z));
  EXPECT_EQ(a.Size(), 0u);
  // A move assignment frees what the target held before.
  TRecordStore<TCounted> d;
  d.Add(Make(alive));
  EXPECT_EQ(alive, 4);
  d = std::move(c);
  EXPECT_EQ(alive, 3);
  EXPECT_TRUE(d.Holds(y));
  TRecordStore<TCounted> e(std::move(d));
  EXPECT_TRUE(e.Holds(x));
  EXPECT_EQ(d.Size(), 0u);
  e.Clear();
  EXPECT_EQ(alive, 0);
}

// A chained record: each owns the next through its link.
struct TChained {
  explicit TChained(int* alive) : Alive(alive) { ++*Alive; }
  ~TChained() { --*Alive; }
  int* Alive;
  TOwningLink<TChained> Next;
};

TEST(OwningLink, OnePointerThatDestroysWhatItOwnsOnce) {
  // An equation record has seven links: each is one pointer, not a pointer
  // and a deleter.
  static_assert(sizeof(TOwningLink<TChained>) == sizeof(void*));
  int alive = 0;
  {
    TOwningLink<TChained> head(kov::MakeOwned<TChained>(&alive));
    head->Next = kov::MakeOwned<TChained>(&alive);
    head->Next->Next = kov::MakeOwned<TChained>(&alive);
    EXPECT_EQ(alive, 3);
    // Replacing a link destroys the old record and what it linked.
    head->Next = kov::MakeOwned<TChained>(&alive);
    EXPECT_EQ(alive, 2);
    // Taken out, a record lives on with the caller and is destroyed there.
    kov::TOwned<TChained> taken = head->Next.Take();
    EXPECT_EQ(head->Next.get(), nullptr);
    EXPECT_EQ(alive, 2);
    taken.reset();
    EXPECT_EQ(alive, 1);
    // A taken record can be linked again; a moved link leaves its source empty.
    head->Next = kov::MakeOwned<TChained>(&alive);
    TOwningLink<TChained> moved(std::move(head->Next));
    EXPECT_EQ(head->Next.get(), nullptr);
    head->Next = std::move(moved);
    EXPECT_EQ(alive, 2);
    // A copied link starts empty: the copy owns nothing of the original's.
    TOwningLink<TChained> copy(head->Next);
    EXPECT_EQ(copy.get(), nullptr);
    head->Next = nullptr;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
