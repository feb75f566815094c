// The incidence store places elements in blocks: an element keeps its
// address and its index while the store grows past several blocks (the
// solver holds element addresses while it adds fill-in), every new element
// starts zero, index 0 is never an element, and a released element leaves
// the others where they are.
#include <gtest/gtest.h>

#include <vector>

#include "core/Records.h"

using kov::TIncidenceElement;
using kov::TIncidenceStore;

TEST(IncidenceStore, ElementsStayPutAcrossBlocksAndStartZero) {
  TIncidenceStore s;
  EXPECT_TRUE(s.empty());
  std::vector<TIncidenceElement*> made;
  for (int k = 1; k <= 40000; ++k) {
    TIncidenceElement* e = s.Add();
    ASSERT_EQ(s.size(), static_cast<size_t>(k) + 1);  // index 0 stays empty
    EXPECT_EQ(e->Row, 0);
    EXPECT_EQ(e->NextInRow, 0);
    EXPECT_EQ(e->Value, 0);
    EXPECT_EQ(e->Equation, nullptr);
    e->Row = k;
    e->Value = k * 0.5L;
    made.push_back(e);
  }
  EXPECT_FALSE(s[0]);
  for (int k = 1; k <= 40000; ++k) {
    ASSERT_EQ(s[k].get(), made[k - 1]) << k;
    EXPECT_EQ(s[k]->Row, k);
    EXPECT_EQ(s.data()[k]->Value, k * 0.5L);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s[k].get()) % alignof(TIncidenceElement), 0u);
  }
  // Released: that index is empty; its neighbours are untouched.
  s[20000].reset();
  EXPECT_FALSE(s[20000]);
  EXPECT_EQ(s[19999]->Row, 19999);
  EXPECT_EQ(s[20001]->Row, 20001);
  s.clear();
  EXPECT_TRUE(s.empty());
  // A cleared store starts again at index 1.
  s.Add()->Column = 3;
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1]->Column, 3);
}
