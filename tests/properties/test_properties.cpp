// The properties record of every module through the standalone host: the export
// looked up by name, field names and order, the values of each module, and two
// calls giving independent records with equal contents and nothing left behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mexhost.h"

namespace {

// One row of expectations per module; the test suite is instantiated once for each. The module
// name locates the .mex file and labels the test, while the entry name is compared with the record
// and also picks the source folder searched for the definition.
struct Expected {
  const char *module;
  const char *entry;
  int inputs;
  int outputs;
  const char *version;
  double timeStamp;
  // Order counts here: the whole list is compared with the record's field names, and it also
  // decides which optional fields get checked.
  std::vector<std::string> outerFields;
};

// The rows differ in their optional fields: only spintrace_mex lists Checksum, and only
// spintrace_mex and shadowcast_mex list IsPolymorphic.
const std::vector<Expected> kModules = {
    {"orbitsweep_mex", "orbitsweep", 31, 16, "9.4.0.949201 (R2018a) Update 6", 738219.7358912037,
     {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"}},
    {"orbitdrift_mex", "orbitdrift", 30, 16, "9.4.0.813654 (R2018a)", 737527.0955555555,
     {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"}},
    {"spintrace_mex", "spintrace", 37, 1, "9.12.0.1956245 (R2022a) Update 2", 738720.8961689814,
     {"Version", "ResolvedFunctions", "Checksum", "EntryPoints", "CoverageInfo", "IsPolymorphic"}},
    {"shadowcast_mex", "shadowcast", 10, 1, "9.11.0.1837725 (R2021b) Update 2", 738555.6477430556,
     {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo", "IsPolymorphic"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Expected; without it a failing parameter prints as raw bytes.
void PrintTo(const Expected &e, std::ostream *os) { *os << e.module; }

const std::vector<std::string> kEntryFields = {"Name",           "NumberOfInputs", "NumberOfOutputs",
                                               "ConstantInputs", "FullPath",       "TimeStamp"};

// Loading and the later lookup by dlopen both use this same path, so they refer to the same
// library.
std::string mexPath(const Expected &e) { return std::string(MEX_DIR) + "/" + e.module + ".mex"; }

std::vector<std::string> fieldNames(const mxArray *s)
{
  std::vector<std::string> names;
  for (int i = 0; i < mxGetNumberOfFields(s); i++) {
    names.push_back(mxGetFieldNameByNumber(s, i));
  }
  return names;
}

std::vector<mwSize> dims(const mxArray *a)
{
  // Copies the sizes out, so the result can be compared as a value and outlives the array.
  return std::vector<mwSize>(mxGetDimensions(a), mxGetDimensions(a) + mxGetNumberOfDimensions(a));
}

double scalar(const mxArray *a)
{
  // ASSERT macros need a void function, so a null is recorded with EXPECT and answered with -1.0,
  // which no expected count or time stamp equals.
  EXPECT_NE(a, nullptr);
  if (a == nullptr) {
    return -1.0;
  }
  EXPECT_EQ(mxGetClassID(a), mxDOUBLE_CLASS);
  EXPECT_EQ(dims(a), (std::vector<mwSize>{1, 1}));
  return mxGetPr(a)[0];
}

// Unset fields and empty arrays both read back as empty.
bool isEmpty(const mxArray *a) { return a == nullptr || mxGetNumberOfElements(a) == 0; }

size_t elementBytes(const mxArray *a)
{
  // A result of 0 marks a class this comparison does not handle; expectSameContents turns it into
  // a failure instead of comparing nothing.
  switch (mxGetClassID(a)) {
  case mxDOUBLE_CLASS: return 8;
  case mxLOGICAL_CLASS:
  case mxCHAR_CLASS: return 1;
  default: return 0;
  }
}

// Same class, sizes, elements and (for structures) field names and field values.
void expectSameContents(const mxArray *a, const mxArray *b, const std::string &where)
{
  // Once both sides are known to agree on being null, testing one of them is enough. A failed
  // ASSERT leaves only this level of the recursion, so sibling fields are still compared.
  ASSERT_EQ(a == nullptr, b == nullptr) << where;
  if (a == nullptr) {
    return;
  }
  ASSERT_EQ(mxGetClassID(a), mxGetClassID(b)) << where;
  ASSERT_EQ(dims(a), dims(b)) << where;
  if (mxGetClassID(a) == mxSTRUCT_CLASS) {
    ASSERT_EQ(fieldNames(a), fieldNames(b)) << where;
    // The name lists were just found equal, so the names of one side can be used to read both.
    for (const std::string &f : fieldNames(a)) {
      for (size_t k = 0; k < mxGetNumberOfElements(a); k++) {
        expectSameContents(mxGetField(a, k, f.c_str()), mxGetField(b, k, f.c_str()),
                           where + "." + f);
      }
    }
    return;
  }
  // For example, a 1x31 logical array gives 31 * 1 = 31 bytes. The class check comes before the
  // size test, so even an empty array of an unhandled class fails.
  size_t bytes = mxGetNumberOfElements(a) * elementBytes(a);
  ASSERT_GT(elementBytes(a), 0U) << where;
  // Empty arrays are skipped because memcmp requires valid pointers even for a length of zero.
  if (bytes > 0) {
    EXPECT_EQ(memcmp(mxGetData(a), mxGetData(b), bytes), 0) << where;
  }
}

// Every array of a record (the record itself and all its field values).
void collect(const mxArray *a, std::set<const mxArray *> &out)
{
  // Unset fields must stay out of the set, or a null in both records would count as a shared
  // array.
  if (a == nullptr) {
    return;
  }
  out.insert(a);
  if (mxGetClassID(a) == mxSTRUCT_CLASS) {
    for (const std::string &f : fieldNames(a)) {
      for (size_t k = 0; k < mxGetNumberOfElements(a); k++) {
        collect(mxGetField(a, k, f.c_str()), out);
      }
    }
  }
}

std::string readFile(const std::string &path)
{
  // A file that cannot be opened yields an empty string, in which definesFunction then finds
  // nothing.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The padding sign '=' is absent, so a padded checksum fails the test.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A line of the file that starts a definition of `name` (a return type at the
// start of the line, then the name and its argument list).
bool definesFunction(const std::string &text, const std::string &name)
{
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // In "void orbitsweep(" the name is found at 5, after a space, and the line starts with a
    // letter, so it matches. An indented call fails the first-letter test, and a longer name
    // ending in the same letters fails the test of the character before it.
    size_t at = line.find(name + "(");
    if (at != std::string::npos && at > 0 && !line.empty() && isalpha(line[0]) &&
        (line[at - 1] == ' ' || line[at - 1] == '*')) {
      return true;
    }
  }
  return false;
}

typedef mxArray *(*PropertiesFn)(void);

class Properties : public ::testing::TestWithParam<Expected> {
protected:
  void SetUp() override
  {
    const Expected &e = GetParam();
    if (access(mexPath(e).c_str(), F_OK) != 0) {
      GTEST_SKIP() << e.module << ".mex is not part of this build";
    }
    std::string err;
    // The host must load the module first: RTLD_NOLOAD only returns a handle to a library already
    // in the process, so the lookup below reaches the same copy the host uses.
    module_ = mexhost_load(mexPath(e).c_str(), &err);
    ASSERT_NE(module_, nullptr) << err;
    handle_ = dlopen(mexPath(e).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle_, nullptr);
    fn_ = reinterpret_cast<PropertiesFn>(dlsym(handle_, "emlrtMexFcnProperties"));
    ASSERT_NE(fn_, nullptr) << "emlrtMexFcnProperties is not exported";
  }
  void TearDown() override
  {
    // TearDown also runs after a skip or a failed assertion in SetUp, when the handle may still be
    // null. The extra reference from dlopen is given back before the host unloads.
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
    mexhost_unload(module_);
  }

  mexhost_Module *module_ = nullptr;
  void *handle_ = nullptr;
  PropertiesFn fn_ = nullptr;
};

TEST_P(Properties, record_holds_the_fields_and_values_of_the_module)
{
  const Expected &e = GetParam();
  // Taken before the record exists, so the comparison at the end shows whether destroying the
  // record released everything it made.
  long live = mexhost_liveArrays();
  mxArray *r = fn_();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mxGetClassID(r), mxSTRUCT_CLASS);
  EXPECT_EQ(dims(r), (std::vector<mwSize>{1, 1}));
  EXPECT_EQ(fieldNames(r), e.outerFields);

  EXPECT_EQ(mexhost_text(mxGetField(r, 0, "Version")), e.version);

  const mxArray *resolved = mxGetField(r, 0, "ResolvedFunctions");
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(mxGetClassID(resolved), mxDOUBLE_CLASS);
  EXPECT_EQ(dims(resolved), (std::vector<mwSize>{0, 0}));

  for (const std::string &f : e.outerFields) {
    if (f == "CoverageInfo" || f == "IsPolymorphic") {
      EXPECT_TRUE(isEmpty(mxGetField(r, 0, f.c_str()))) << f;
    } else if (f == "Checksum") {
      std::string sum = mexhost_text(mxGetField(r, 0, "Checksum"));
      EXPECT_EQ(sum.size(), 22U) << sum;
      EXPECT_EQ(sum.find_first_not_of(kBase64), std::string::npos) << sum;
    }
  }

  const mxArray *ep = mxGetField(r, 0, "EntryPoints");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(mxGetClassID(ep), mxSTRUCT_CLASS);
  EXPECT_EQ(dims(ep), (std::vector<mwSize>{1, 1}));
  EXPECT_EQ(fieldNames(ep), kEntryFields);
  EXPECT_EQ(mexhost_text(mxGetField(ep, 0, "Name")), e.entry);
  EXPECT_EQ(scalar(mxGetField(ep, 0, "NumberOfInputs")), e.inputs);
  EXPECT_EQ(scalar(mxGetField(ep, 0, "NumberOfOutputs")), e.outputs);
  // Compared without tolerance, so a time stamp that was rounded on its way into the record fails.
  EXPECT_EQ(scalar(mxGetField(ep, 0, "TimeStamp")), e.timeStamp);

  const mxArray *ci = mxGetField(ep, 0, "ConstantInputs");
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(mxGetClassID(ci), mxLOGICAL_CLASS);
  EXPECT_EQ(dims(ci), (std::vector<mwSize>{1, static_cast<mwSize>(e.inputs)}));
  const unsigned char *flags = static_cast<const unsigned char *>(mxGetData(ci));
  for (int i = 0; i < e.inputs; i++) {
    EXPECT_EQ(flags[i], 0) << "input " << i + 1;
  }

  // The path names the source file of this tree that defines the entry function.
  std::string path = mexhost_text(mxGetField(ep, 0, "FullPath"));
  // The closing slash makes this a match on the whole folder name; a sibling folder whose name
  // merely starts with the entry name does not pass.
  std::string folder = std::string(SOURCE_DIR) + "/" + e.entry + "/";
  EXPECT_EQ(path.compare(0, folder.size(), folder), 0) << path;
  EXPECT_TRUE(definesFunction(readFile(path), e.entry)) << path << " does not define " << e.entry;

  mxDestroyArray(r);
  EXPECT_EQ(mexhost_liveArrays(), live);
}

TEST_P(Properties, two_calls_give_independent_records_with_equal_contents)
{
  long live = mexhost_liveArrays();
  mxArray *first = fn_();
  mxArray *second = fn_();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  expectSameContents(first, second, "record");

  // The sets hold addresses, not contents: equal values are required above, but no array at any
  // depth may appear in both records.
  std::set<const mxArray *> a, b;
  collect(first, a);
  collect(second, b);
  for (const mxArray *p : a) {
    EXPECT_EQ(b.count(p), 0U) << "an array is shared between the two records";
  }

  // Releasing one leaves the other whole.
  mxDestroyArray(first);
  // Built after the first record is gone, so contents that lived in storage released with it would
  // show up as a difference.
  mxArray *third = fn_();
  expectSameContents(second, third, "record");
  mxDestroyArray(second);
  mxDestroyArray(third);
  EXPECT_EQ(mexhost_liveArrays(), live);
}

TEST_P(Properties, record_does_not_depend_on_calls_of_the_module)
{
  // The record reads no module state: the same before and after a call of the
  // entry (one that fails its count check, so nothing is computed).
  mxArray *before = fn_();
  // No inputs are passed, while every module in the table expects at least ten.
  mexhost_Result res = mexhost_call(module_, 1, {});
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.id, "EMLRT:runTime:WrongNumberOfInputs");
  mxArray *after = fn_();
  expectSameContents(before, after, "record");
  mxDestroyArray(before);
  mxDestroyArray(after);
}

TEST_P(Properties, a_record_cut_short_by_memory_is_null_and_leaves_no_error_for_the_next_call)
{
  /* Each allocation of the record fails in turn (the host's arrays, their fields
   * and data). The export returns null, no exception leaves it, nothing it made
   * is left behind, and the module's next call reports its own error, not the
   * out-of-memory error of the record (which nothing reported). */
  const long kLarge = 1L << 40;
  mexhost_failAllocation(kLarge);
  mxArray *whole = fn_();
  const long allocations = kLarge - mexhost_allocationCountdown();
  mexhost_failAllocation(0);
  ASSERT_NE(whole, nullptr);
  mxDestroyArray(whole);
  ASSERT_GE(allocations, 3);
  const long live = mexhost_liveArrays();
  for (long k = 1; k <= allocations; k++) {
    mexhost_failAllocation(k);
    mxArray *r = reinterpret_cast<mxArray *>(1);
    try {
      r = fn_();
    } catch (...) {
      ADD_FAILURE() << "allocation " << k << ": an exception left emlrtMexFcnProperties";
    }
    mexhost_failAllocation(0);
    EXPECT_EQ(r, nullptr) << "allocation " << k;
    EXPECT_EQ(mexhost_liveArrays(), live) << "allocation " << k << ": arrays left behind";
    mexhost_Result res = mexhost_call(module_, 1, {});
    EXPECT_EQ(res.id, "EMLRT:runTime:WrongNumberOfInputs") << "allocation " << k;
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique;
// the module names meet both.
std::string paramName(const ::testing::TestParamInfo<Expected> &info) { return info.param.module; }

INSTANTIATE_TEST_SUITE_P(AllModules, Properties, ::testing::ValuesIn(kModules), paramName);

} // namespace
