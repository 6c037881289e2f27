// Variable-size arrays: the capacity rule, borrowed blocks, hand-over, free.
#include <gtest/gtest.h>

#include "arrays.h"
#include "mexhost.h"

namespace {

emxArray_real_T *make1d(int32_T n)
{
  emxArray_real_T *a = nullptr;
  support_emxInit_real_T(nullptr, &a, 1, false);
  a->size[0] = n;
  return a;
}

} // namespace

TEST(Arrays, capacity_grows_from_16_by_doubling)
{
  struct Case {
    int32_T allocated, n, expected;
    const char *why;
  } cases[] = {
      {0, 1, 16, "fresh record to one element takes 16"},
      {0, 17, 32, "17 needs one doubling"},
      {0, 1000, 1024, "1000 rounds up to a power of two"},
      {16, 16, 16, "already large enough"},
      {1073741824, 1073741825, 2147483647, "above 2^30 jumps straight to int32 max"},
      {1073741823, 1073741824, 2147483646, "2^30 - 1 still doubles"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(support_emxGrownCapacity(c.allocated, c.n), c.expected) << c.why;
  }
}

TEST(Arrays, grows_fresh_record_to_16_zero_filled)
{
  emxArray_real_T *a = make1d(1);
  support_emxEnsureCapacity_real_T(a, 0);
  EXPECT_EQ(a->allocatedSize, 16);
  EXPECT_TRUE(a->canFreeData);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(a->data[i], 0.0);
  }
  a->size[0] = 17;
  a->data[0] = 5.0;
  support_emxEnsureCapacity_real_T(a, 1);
  EXPECT_EQ(a->allocatedSize, 32);
  EXPECT_EQ(a->data[0], 5.0) << "old elements are copied";
  support_emxFree_real_T(&a);
  EXPECT_EQ(a, nullptr);
}

TEST(Arrays, shrinking_changes_nothing)
{
  emxArray_real_T *a = make1d(20);
  support_emxEnsureCapacity_real_T(a, 0);
  real_T *block = a->data;
  a->canFreeData = false; /* pretend borrowed: must stay untouched */
  a->size[0] = 3;
  support_emxEnsureCapacity_real_T(a, 20);
  EXPECT_EQ(a->data, block);
  EXPECT_FALSE(a->canFreeData);
  a->canFreeData = true;
  support_emxFree_real_T(&a);
}

TEST(Arrays, growing_borrowed_block_copies_and_leaves_it)
{
  double host[3] = {1.0, 2.0, 3.0};
  emxArray_real_T *a = make1d(0);
  int32_T sz[1] = {3};
  support_emxBorrow(a, host, sz);
  EXPECT_EQ(a->allocatedSize, 3);
  EXPECT_FALSE(a->canFreeData);
  a->size[0] = 5;
  support_emxEnsureCapacity_real_T(a, 3);
  EXPECT_TRUE(a->canFreeData);
  EXPECT_NE(a->data, host);
  EXPECT_EQ(a->data[2], 3.0);
  EXPECT_EQ(host[0], 1.0);
  support_emxFree_real_T(&a);
}

TEST(Arrays, negative_old_count_copies_nothing_and_empty_needs_no_block)
{
  emxArray_real_T *a = nullptr;
  support_emxInit_real_T(nullptr, &a, 2, false);
  a->size[0] = 0;
  a->size[1] = 3;
  support_emxEnsureCapacity_real_T(a, -5);
  EXPECT_EQ(a->data, nullptr) << "0 x 3 has no elements";
  a->size[0] = 2;
  support_emxEnsureCapacity_real_T(a, -5);
  EXPECT_EQ(a->allocatedSize, 16);
  support_emxFree_real_T(&a);
}

TEST(Arrays, free_of_null_and_of_borrowed_record)
{
  int64_T before = emlrtLiveBlockCount();
  emxArray_real_T *none = nullptr;
  support_emxFree_real_T(&none);
  double host[2] = {1, 2};
  emxArray_real_T *a = make1d(0);
  int32_T sz[1] = {2};
  support_emxBorrow(a, host, sz);
  support_emxFree_real_T(&a);
  EXPECT_EQ(emlrtLiveBlockCount(), before) << "record and size vector released, host block kept";
  EXPECT_EQ(host[1], 2.0);
}

TEST(Arrays, hand_over_gives_block_and_sizes_to_host)
{
  emxArray_real_T *a = nullptr;
  support_emxInit_real_T(nullptr, &a, 2, false);
  a->size[0] = 2;
  a->size[1] = 3;
  support_emxEnsureCapacity_real_T(a, 0);
  for (int i = 0; i < 6; i++) {
    a->data[i] = i;
  }
  mxArray *m = support_emxHandOver(a);
  EXPECT_FALSE(a->canFreeData);
  support_emxFree_real_T(&a);
  ASSERT_EQ(mxGetNumberOfDimensions(m), 2);
  EXPECT_EQ(mxGetDimensions(m)[0], 2);
  EXPECT_EQ(mxGetDimensions(m)[1], 3);
  std::vector<double> v = mexhost_values(m);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[5], 5.0);
  mxDestroyArray(m);
}
