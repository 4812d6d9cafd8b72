// Whether two drawings hold the same layers, objects, indices and units.
#pragma once

#include <gtest/gtest.h>

#include "cadhost/document.h"

namespace kroki::testing {

inline void ExpectSameDocument(const cadhost::Document& a, const cadhost::Document& b) {
  ASSERT_EQ(a.LayerIndices(), b.LayerIndices());
  for (int i : a.LayerIndices()) EXPECT_EQ(a.LayerAt(i), b.LayerAt(i)) << "layer " << i;
  ASSERT_EQ(a.AllIndices(), b.AllIndices());
  for (int i : a.AllIndices()) EXPECT_EQ(a.Get(i), b.Get(i)) << "object " << i;
  EXPECT_EQ(a.NextIndex(), b.NextIndex());
  EXPECT_EQ(a.LayerSlots(), b.LayerSlots());
  EXPECT_EQ(a.CurrentLayer(), b.CurrentLayer());
  EXPECT_EQ(a.Units(), b.Units());
}

}  // namespace kroki::testing
