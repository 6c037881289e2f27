// Variable-size arrays: the capacity rule, borrowed blocks, hand-over, free, and
// the safety every module flavour shares (registration as long as the record,
// failures as host errors, full tables refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arrays.h"
#include "mexhost.h"
#include "raised.h"

namespace {

// Only the length is set here. The element block comes from a later
// support_emxEnsureCapacity_real_T or support_emxBorrow call, so data must not be read before one
// of them, and the caller releases the record with support_emxFree_real_T.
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
  // The last two rows sit on either side of the overflow limit: doubling 1073741823 gives
  // 2147483646, which still fits int32, while doubling 1073741824 would give 2147483648, which
  // does not, so the rule jumps to the maximum instead.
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
  // One element more than the block of 16 holds, which forces a second block. The marker in
  // element 0 and the old count of 1 show that the contents move along.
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
  // The block for 20 elements has room for 32, so asking for 3 must keep this very pointer; the
  // comparison below would catch a needless reallocation.
  real_T *block = a->data;
  a->canFreeData = false; /* pretend borrowed: must stay untouched */
  a->size[0] = 3;
  support_emxEnsureCapacity_real_T(a, 20);
  EXPECT_EQ(a->data, block);
  EXPECT_FALSE(a->canFreeData);
  // Ownership is given back before the free, because a record with canFreeData false leaves its
  // block alone and the block would leak.
  a->canFreeData = true;
  support_emxFree_real_T(&a);
}

TEST(Arrays, growing_borrowed_block_copies_and_leaves_it)
{
  double host[3] = {1.0, 2.0, 3.0};
  emxArray_real_T *a = make1d(0);
  int32_T sz[1] = {3};
  // Borrowing points the record at the host array with a capacity of exactly its element count, 3,
  // so there is no slack and growing to 5 must move to a block of the record's own.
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
  /* A record that holds data grows with a negative old count: the count is taken
   * as 0, so the new block is zero-filled and nothing is copied (read as a size,
   * -5 elements would copy far past both blocks). */
  a->size[0] = 2;
  // 2 x 3 is 6 elements, which takes a block of 16. The first 6 are filled with 7.0 so that
  // anything copied later would stand out against the zero fill.
  support_emxEnsureCapacity_real_T(a, 0);
  ASSERT_NE(a->data, nullptr);
  for (int i = 0; i < 6; i++) {
    a->data[i] = 7.0;
  }
  real_T *old = a->data;
  // 6 x 3 is 18 elements, more than the 16 available, so the negative count meets a real
  // reallocation and not the early way out of a block that is already large enough.
  a->size[0] = 6;
  support_emxEnsureCapacity_real_T(a, -5);
  EXPECT_NE(a->data, old) << "18 elements need a new block";
  EXPECT_EQ(a->allocatedSize, 32);
  for (int i = 0; i < 18; i++) {
    EXPECT_EQ(a->data[i], 0.0) << "element " << i << " was copied";
  }
  support_emxFree_real_T(&a);
}

TEST(Arrays, free_of_null_and_of_borrowed_record)
{
  // The live-block count is taken before the record is made, so the final comparison covers both
  // the record and its size vector. The borrowed array lives on this stack frame, and freeing it
  // would be an error in itself.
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
  // The element block now belongs to the mxArray, which is why canFreeData turns false. The free
  // that follows takes only the record and its size vector, and m stays readable until
  // mxDestroyArray releases the block.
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

namespace {

// The flavours the modules use, and one that releases with the context.
struct Flavour {
  const char *name;
  support_EmxFlavour f;
};
const Flavour kFlavours[] = {
    {"block calls, R2012b registration", {false, false, false, false}},
    {"array calls on the root", {true, true, false, false}},
    {"array calls on the stack", {true, true, true, false}},
    {"block calls released with the context", {false, false, false, true}},
};

// The cleanup receives the address of the variable that holds the record, not the record itself,
// so the release can also null that variable. The failure test relies on this when it expects a
// null pointer after an unwound error.
void unwindFree(void *p)
{
  support_emxReleaseOnUnwind(&kFlavours[0].f, nullptr, static_cast<void **>(p));
}

} // namespace

TEST(ArrayFlavours, registration_lives_exactly_as_long_as_the_record)
{
  for (const Flavour &fl : kFlavours) {
    // Both baselines are read afresh for each flavour, so the checks compare differences and do
    // not depend on what earlier tests left registered or allocated.
    const size_t depth = emlrtHeapReferenceDepth();
    const int64_T blocks = emlrtLiveBlockCount();
    emxArray_real_T *a = nullptr;
    support_emxCreate(&fl.f, nullptr, reinterpret_cast<void **>(&a), 2, unwindFree, nullptr);
    EXPECT_EQ(emlrtHeapReferenceDepth(), depth + 1) << fl.name;
    a->size[0] = 3;
    a->size[1] = 4;
    support_emxGrow(nullptr, a, 0, sizeof(real_T), nullptr);
    support_emxRelease(&fl.f, nullptr, reinterpret_cast<void **>(&a));
    EXPECT_EQ(a, nullptr) << fl.name;
    EXPECT_EQ(emlrtHeapReferenceDepth(), depth) << fl.name << ": free takes the registration away";
    EXPECT_EQ(emlrtLiveBlockCount(), blocks) << fl.name;
  }
}

TEST(ArrayFlavours, failed_allocations_and_oversized_counts_are_host_errors_leaving_nothing)
{
  for (const Flavour &fl : kFlavours) {
    for (bool registered : {true, false}) {
      // Allocations 1 and 2 happen inside support_emxCreate, which must then undo its own partial
      // work. Allocation 3 is the element block in support_emxGrow, when a complete record already
      // exists.
      for (long k : {1L, 2L, 3L}) { /* record, size vector, element block */
        const size_t depth = emlrtHeapReferenceDepth();
        const int64_T blocks = emlrtLiveBlockCount();
        emxArray_real_T *a = nullptr;
        std::string id = raisedBy([&] {
          mexhost_failAllocation(k);
          support_emxCreate(&fl.f, nullptr, reinterpret_cast<void **>(&a), 1,
                            registered ? unwindFree : nullptr, nullptr);
          a->size[0] = 10;
          support_emxGrow(nullptr, a, 0, sizeof(real_T), nullptr);
        });
        // The injected failure is switched off before the checks and the release, so that it
        // cannot hit an allocation outside the step being tested.
        mexhost_failAllocation(0);
        EXPECT_EQ(id, "MATLAB:nomem") << fl.name << ", allocation " << k;
        // Without a registration nothing unwinds the finished record when the grow fails, so it is
        // still held here and the test has to release it. In the registered case the error has
        // already done so and the pointer is null.
        if (!registered && a != nullptr) {
          support_emxRelease(&fl.f, nullptr, reinterpret_cast<void **>(&a)); /* the grow failed */
        }
        EXPECT_EQ(a, nullptr) << fl.name << ", allocation " << k;
        EXPECT_EQ(emlrtHeapReferenceDepth(), depth) << fl.name << ", allocation " << k;
        EXPECT_EQ(emlrtLiveBlockCount(), blocks) << fl.name << ", allocation " << k;
      }
    }
    emxArray_real_T *a = nullptr;
    support_emxCreate(&fl.f, nullptr, reinterpret_cast<void **>(&a), 2, nullptr, nullptr);
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. A wrapped count would look like an empty
    // array and pass without a block, so the refusal has to come from a wider product.
    a->size[0] = 65536;
    a->size[1] = 65536;
    EXPECT_EQ(raisedBy([&] { support_emxGrow(nullptr, a, 0, sizeof(real_T), nullptr); }),
              "Coder:MATLAB:pmaxsize")
        << fl.name << ": a count beyond int32 is refused, not wrapped";
    EXPECT_EQ(a->data, nullptr);
    support_emxRelease(&fl.f, nullptr, reinterpret_cast<void **>(&a));
  }
}

TEST(ArrayFlavours, full_tables_raise_instead_of_forgetting)
{
  /* A record the host cannot register is released and the error raised; a
   * function frame the host cannot record is refused. */
  const int64_T blocks = emlrtLiveBlockCount();
  // The vector gets its full size up front because each registration keeps the address of its
  // slot; growing the vector later would move the slots and leave those addresses dangling.
  std::vector<emxArray_real_T *> held(2000, nullptr);
  size_t made = 0;
  std::string id = raisedBy([&] {
    for (; made < held.size(); made++) {
      support_emxCreate(&kFlavours[0].f, nullptr, reinterpret_cast<void **>(&held[made]), 1,
                        unwindFree, nullptr);
    }
  });
  EXPECT_EQ(id, "EMLRT:runTime:TooManyHeapReferences");
  EXPECT_LT(made, held.size());
  // The expected depth is zero and not an earlier baseline, since the raised error unwinds the
  // whole table and not just the last record.
  EXPECT_EQ(emlrtHeapReferenceDepth(), 0u) << "the error released every registered record";
  EXPECT_EQ(emlrtLiveBlockCount(), blocks);

  int entered = 0;
  id = raisedBy([&] {
    // The bound of 10000 only ends the loop if the host never refuses; the check on entered then
    // tells that case from a real refusal.
    for (; entered < 10000; entered++) {
      emlrtHeapReferenceStackEnterFcnR2012b(nullptr);
    }
  });
  EXPECT_EQ(id, "EMLRT:runTime:TooManyHeapReferenceFrames");
  EXPECT_LT(entered, 10000);
}

TEST(ArrayFlavours, handing_over_a_borrowed_block_gives_the_host_a_copy)
{
  double host[3] = {1.5, 2.5, 3.5};
  emxArray_real_T *a = make1d(0);
  int32_T sz[1] = {3};
  support_emxBorrow(a, host, sz);
  // The record does not own its block, so the host cannot take it over. It gets its own copy,
  // which is why both m and the record can be released below without touching the host array.
  mxArray *m = support_emxHandOver(a);
  std::vector<double> v = mexhost_values(m);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2], 3.5);
  EXPECT_NE(mxGetData(m), static_cast<void *>(host));
  support_emxFree_real_T(&a);
  EXPECT_EQ(host[0], 1.5) << "the owner's block is untouched";
  mxDestroyArray(m);
}

TEST(ArrayFlavours, a_failed_hand_over_releases_every_block_exactly_once)
{
  /* Each allocation of the hand-over fails in turn: for a borrowed block first
   * its copy, then the host array, the move of the block into host memory,
   * setting the data and setting the dimensions. The error unwinds the
   * registered record. An owned block is released once: by the record while the
   * host does not hold it, with the host array once it does (released twice when
   * the record kept it after the host took it). A copy never held by the host is
   * released, and the borrowed block is left as it was. */
  for (bool borrowed : {false, true}) {
    for (long k = 1; k <= 6; k++) {
      const std::string at = std::string(borrowed ? "borrowed" : "owned") + " block, allocation " +
                             std::to_string(k);
      double host[3] = {1.5, 2.5, 3.5};
      const int64_T blocks = emlrtLiveBlockCount();
      const long arrays = mexhost_liveArrays();
      emxArray_real_T *a = nullptr;
      mxArray *m = nullptr;
      std::string id = raisedBy([&] {
        support_emxInit_real_T(nullptr, &a, 1, true);
        if (borrowed) {
          int32_T sz[1] = {3};
          support_emxBorrow(a, host, sz);
        } else {
          support_emxResize_real_T(a, 3, 1);
          for (int i = 0; i < 3; i++) {
            a->data[i] = host[i];
          }
        }
        mexhost_failAllocation(k);
        m = support_emxHandOver(a);
      });
      mexhost_failAllocation(0);
      if (id.empty()) {
        /* Past the hand-over's allocations: it worked. */
        EXPECT_EQ(mexhost_values(m), (std::vector<double>{1.5, 2.5, 3.5})) << at;
        mxDestroyArray(m);
        support_emxFree_real_T(&a);
      } else {
        EXPECT_EQ(id, "MATLAB:nomem") << at;
        EXPECT_EQ(a, nullptr) << at << ": the unwind releases the registered record";
      }
      EXPECT_EQ(emlrtHeapReferenceDepth(), 0u) << at;
      EXPECT_EQ(emlrtLiveBlockCount(), blocks) << at;
      EXPECT_EQ(mexhost_liveArrays(), arrays) << at << ": the unfinished host array is released";
      EXPECT_EQ(host[0], 1.5) << at;
    }
  }
}
