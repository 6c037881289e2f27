/* The standalone host: the MEX/matrix interface the run-time layer calls, and the
 * module loader the C++ tests use. Like a real host it runs modules on the calling
 * thread, releases what a call allocated and did not return, and runs a module's
 * at-exit function when it closes the module. Not thread-safe (neither is a host's
 * matrix interface); the run-time layer never calls it from a worker thread. */
#include "mexhost.h"

#include <dlfcn.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <string>
#include <vector>

// One host array of any class. makeArray and mxSetDimensions keep dims at two entries or more, and
// the element count is derived from dims, not stored. data stays null for an empty array and for
// classes whose content sits in elements. An array owns its elements: mxDestroyArray releases them
// with it.
struct mxArray_tag {
  mxClassID cls = mxDOUBLE_CLASS;
  bool complex = false;
  bool sparse = false;
  std::vector<mwSize> dims;
  void *data = nullptr; /* element block, malloc'd, owned */
  void *imag = nullptr;
  std::vector<std::string> fieldNames; /* struct */
  std::vector<mxArray *> elements;     /* struct fields (index * nfields + f) or cells */
};

// A loaded module: the dlopen handle, the entry point found in it, and the function it registered
// through mexAtExit, null until it does so.
struct mexhost_Module {
  void *handle = nullptr;
  void (*mexFunction)(int, mxArray **, int, const mxArray **) = nullptr;
  void (*atExit)(void) = nullptr;
};

namespace {

// Thrown by mexErrMsgIdAndTxt and turned into a mexhost_Result by mexhost_call and mexhost_direct.
// Neither catches other types, so std::bad_alloc passes through them.
struct HostError {
  std::string id;
  std::string message;
};

// Each array from makeArray until its destruction. mxDestroyArray looks a pointer up here before
// touching it, so a pointer already released is ignored.
std::set<mxArray *> gLive;
std::set<mxArray *> *gCallArrays = nullptr; /* arrays created during the current call */
std::set<void *> *gCallBlocks = nullptr;    /* mxMalloc blocks of the current call */
std::string gPrinted;
// The module whose mexFunction or at-exit function is running; null otherwise. It tells mexAtExit
// which record to fill.
mexhost_Module *gCurrent = nullptr;

// Bytes per element, with char stored as one byte. The result 0 (cell, struct, function) means the
// class has no element block, which makeArray relies on.
size_t elementSize(mxClassID c)
{
  switch (c) {
  case mxDOUBLE_CLASS:
  case mxINT64_CLASS:
  case mxUINT64_CLASS:
    return 8;
  case mxSINGLE_CLASS:
  case mxINT32_CLASS:
  case mxUINT32_CLASS:
    return 4;
  case mxINT16_CLASS:
  case mxUINT16_CLASS:
    return 2;
  case mxINT8_CLASS:
  case mxUINT8_CLASS:
  case mxLOGICAL_CLASS:
  case mxCHAR_CLASS:
    return 1;
  default:
    return 0;
  }
}

// Product of the dimensions, so one zero makes the array empty: 3 x 0 gives 0.
size_t numel(const mxArray *a)
{
  size_t n = 1;
  for (mwSize d : a->dims) {
    n *= static_cast<size_t>(d);
  }
  return n;
}

mxArray *track(mxArray *a)
{
  gLive.insert(a);
  if (gCallArrays != nullptr) {
    gCallArrays->insert(a);
  }
  return a;
}

/* `a` now belongs to another array or to the caller: not released at call end. */
void adopt(mxArray *a)
{
  // Outside mexhost_call there is no release list, so there is nothing to take the array off.
  if (a == nullptr || gCallArrays == nullptr) {
    return;
  }
  gCallArrays->erase(a);
  // Nested elements leave the list too, because their parent's destruction releases them.
  for (mxArray *e : a->elements) {
    adopt(e);
  }
}

// Allocations still to go before the forced failure; 0 means off. Accessed atomically, so
// concurrent callers cannot both take the same step.
long gAllocationCountdown = 0;

} // namespace

/* Consulted by the run-time layer before each of its allocations, and by this
 * host before each of its own: true for the allocation that is to fail. */
extern "C" __attribute__((visibility("default"))) bool mexhost_allocationFails(void)
{
  long v = __atomic_load_n(&gAllocationCountdown, __ATOMIC_SEQ_CST);
  while (v > 0) {
    // A failed exchange reloads v, and the loop retries with the new count. Started at 3, three
    // calls take it 3 to 2, 2 to 1 and 1 to 0; the third returns true, and later calls return
    // false because the count stays at 0.
    if (__atomic_compare_exchange_n(&gAllocationCountdown, &v, v - 1, false, __ATOMIC_SEQ_CST,
                                    __ATOMIC_SEQ_CST)) {
      return v == 1;
    }
  }
  return false;
}

namespace {

void hostAllocation()
{
  if (mexhost_allocationFails()) {
    throw std::bad_alloc();
  }
}

mxArray *makeArray(mxClassID cls, const std::vector<mwSize> &dims, bool complex)
{
  // Asked before anything is allocated, so a forced failure leaves no half-built array behind.
  hostAllocation();
  mxArray *a = new mxArray_tag();
  a->cls = cls;
  a->dims = dims;
  // Missing dimensions become 1: {5} turns into 5 x 1, and an empty list into 1 x 1.
  if (a->dims.size() < 2) {
    a->dims.resize(2, 1);
  }
  a->complex = complex;
  size_t n = numel(a);
  size_t s = elementSize(cls);
  if (n > 0 && s > 0) {
    // calloc gives the zero-filled elements that callers such as mexhost_typed count on.
    a->data = calloc(n, s);
    if (complex) {
      a->imag = calloc(n, s);
    }
  }
  return track(a);
}

} // namespace

extern "C" {

/* The break-request flag; an int like the interpreter's own interrupt state. */
__attribute__((visibility("default"))) int mexhost_break_flag = 0;

int mexAtExit(void (*fn)(void))
{
  // A registration made while no module is running is dropped; a second one by the same module
  // replaces the first.
  if (gCurrent != nullptr) {
    gCurrent->atExit = fn;
  }
  return 0;
}

int mexPrintf(const char *fmt, ...)
{
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) {
    // vsnprintf returns the full length even when it had to cut the text. For n = 5000 the buffer
    // holds 4095 characters and a terminator, so 4095 are appended.
    gPrinted.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
    if (getenv("MEXHOST_ECHO") != nullptr) {
      fputs(buf, stdout);
    }
  }
  return n;
}

// Does not return: the exception unwinds through the module's frames to the host call. The text is
// copied into the exception because buf goes away with this frame, and a null id becomes an empty
// one.
void mexErrMsgIdAndTxt(const char *id, const char *fmt, ...)
{
  char buf[8192];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw HostError{id != nullptr ? id : "", buf};
}

int mexCallMATLAB(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name)
{
  return mexhost_callBuiltin(name, nlhs, plhs, nrhs, prhs);
}

mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name)
{
  // A zero status means success, reported as null. Any other status becomes a char array, which
  // counts as created during the current call and is released with it unless destroyed earlier.
  if (mexhost_callBuiltin(name, nlhs, plhs, nrhs, prhs) == 0) {
    return nullptr;
  }
  return mxCreateString("the function is not available in the standalone host");
}

double mxGetNaN(void) { return NAN; }
double mxGetInf(void) { return INFINITY; }

void *mxMalloc(size_t n)
{
  hostAllocation();
  // A request for 0 bytes is raised to 1, so it still gets a block of its own.
  void *p = malloc(n > 0 ? n : 1);
  // Listed blocks are freed when the call ends, unless mxFree or mxSetData takes them off the list
  // first.
  if (gCallBlocks != nullptr) {
    gCallBlocks->insert(p);
  }
  return p;
}

void *mxCalloc(size_t n, size_t size)
{
  hostAllocation();
  void *p = calloc(n > 0 ? n : 1, size > 0 ? size : 1);
  if (gCallBlocks != nullptr) {
    gCallBlocks->insert(p);
  }
  return p;
}

void mxFree(void *p)
{
  if (p == nullptr) {
    return;
  }
  if (gCallBlocks != nullptr) {
    // Taken off the list, or the sweep at the end of the call would free it a second time.
    gCallBlocks->erase(p);
  }
  free(p);
}

mxArray *mxCreateDoubleScalar(double value)
{
  mxArray *a = makeArray(mxDOUBLE_CLASS, {1, 1}, false);
  *static_cast<double *>(a->data) = value;
  return a;
}

mxArray *mxCreateNumericArray(mwSize ndims, const mwSize *dims, mxClassID cls, mxComplexity flag)
{
  std::vector<mwSize> d(dims, dims + ndims);
  return makeArray(cls, d, flag == mxCOMPLEX);
}

mxArray *mxCreateLogicalMatrix(mwSize m, mwSize n) { return makeArray(mxLOGICAL_CLASS, {m, n}, false); }

mxArray *mxCreateString(const char *text)
{
  mwSize n = static_cast<mwSize>(strlen(text));
  // Text becomes a 1 x n row and empty text a 0 x 0 array. No terminator is stored, so readers
  // must take the length from the dimensions.
  mxArray *a = makeArray(mxCHAR_CLASS, {n > 0 ? 1 : 0, n}, false);
  if (n > 0) {
    memcpy(a->data, text, static_cast<size_t>(n));
  }
  return a;
}

mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **names)
{
  mxArray *a = makeArray(mxSTRUCT_CLASS, {m, n}, false);
  for (int i = 0; i < nfields; i++) {
    a->fieldNames.push_back(names[i]);
  }
  // Fields start as null. Those of one struct element lie together: with 3 fields, field 1 of
  // element 2 is at 2 * 3 + 1 = 7.
  a->elements.assign(numel(a) * static_cast<size_t>(nfields), nullptr);
  return a;
}

// The struct takes ownership of value. If no field has this name, nothing happens and value stays
// with the caller.
void mxSetField(mxArray *s, mwIndex index, const char *name, mxArray *value)
{
  for (size_t f = 0; f < s->fieldNames.size(); f++) {
    if (s->fieldNames[f] == name) {
      size_t k = static_cast<size_t>(index) * s->fieldNames.size() + f;
      // The replaced value is destroyed, except when the same array is set again, which would
      // leave the field pointing at released memory.
      if (s->elements[k] != nullptr && s->elements[k] != value) {
        mxDestroyArray(s->elements[k]);
      }
      s->elements[k] = value;
      adopt(value);
      return;
    }
  }
}

// The result still belongs to the struct. Null means either an unknown name or a field not set
// yet.
mxArray *mxGetField(const mxArray *s, mwIndex index, const char *name)
{
  for (size_t f = 0; f < s->fieldNames.size(); f++) {
    if (s->fieldNames[f] == name) {
      return s->elements[static_cast<size_t>(index) * s->fieldNames.size() + f];
    }
  }
  return nullptr;
}

int mxGetNumberOfFields(const mxArray *s) { return static_cast<int>(s->fieldNames.size()); }

const char *mxGetFieldNameByNumber(const mxArray *s, int number)
{
  if (number < 0 || static_cast<size_t>(number) >= s->fieldNames.size()) {
    return nullptr;
  }
  // Points into the struct's own string, so it must not be used after the struct is destroyed.
  return s->fieldNames[static_cast<size_t>(number)].c_str();
}

void mxDestroyArray(mxArray *a)
{
  // The lookup compares the pointer value without reading through it.
  if (a == nullptr || gLive.count(a) == 0) {
    return;
  }
  for (mxArray *e : a->elements) {
    mxDestroyArray(e);
  }
  gLive.erase(a);
  if (gCallArrays != nullptr) {
    gCallArrays->erase(a);
  }
  free(a->data);
  free(a->imag);
  delete a;
}

// Deep copy, independent of the source.
mxArray *mxDuplicateArray(const mxArray *a)
{
  mxArray *b = makeArray(a->cls, a->dims, a->complex);
  b->sparse = a->sparse;
  size_t bytes = numel(a) * elementSize(a->cls);
  if (bytes > 0 && a->data != nullptr) {
    memcpy(b->data, a->data, bytes);
    if (a->imag != nullptr) {
      memcpy(b->imag, a->imag, bytes);
    }
  }
  b->fieldNames = a->fieldNames;
  for (mxArray *e : a->elements) {
    mxArray *c = e != nullptr ? mxDuplicateArray(e) : nullptr;
    // The copy of an element belongs to b, so just b itself stays on the call's release list.
    adopt(c);
    b->elements.push_back(c);
  }
  return b;
}

mxClassID mxGetClassID(const mxArray *a) { return a->cls; }
bool mxIsComplex(const mxArray *a) { return a->complex; }
bool mxIsSparse(const mxArray *a) { return a->sparse; }
mwSize mxGetNumberOfDimensions(const mxArray *a) { return static_cast<mwSize>(a->dims.size()); }
const mwSize *mxGetDimensions(const mxArray *a) { return a->dims.data(); }
size_t mxGetNumberOfElements(const mxArray *a) { return numel(a); }
void *mxGetData(const mxArray *a) { return a->data; }
double *mxGetPr(const mxArray *a) { return static_cast<double *>(a->data); }

/* Setting data and dimensions are failure points too: an interpreter's array
 * allocates for both (Octave's mxSetDimensions builds a new dimension vector). */
void mxSetData(mxArray *a, void *data)
{
  // Comes before any change, so a forced failure leaves the array with its old block and the new
  // one with the caller.
  hostAllocation();
  if (a->data != nullptr && a->data != data) {
    free(a->data);
  }
  // The array owns the block from here on. Left on the list, it would be freed at the end of the
  // call and again by mxDestroyArray.
  if (data != nullptr && gCallBlocks != nullptr) {
    gCallBlocks->erase(data);
  }
  a->data = data;
}

// Changes the shape alone. The element block is not resized, so the caller must supply one that
// fits the new element count.
int mxSetDimensions(mxArray *a, const mwSize *dims, mwSize ndims)
{
  hostAllocation();
  a->dims.assign(dims, dims + ndims);
  if (a->dims.size() < 2) {
    a->dims.resize(2, 1);
  }
  return 0;
}

} // extern "C"

mexhost_Module *mexhost_load(const char *path, std::string *error)
{
  /* Global binding, as the real host opens modules: a module must keep its own
   * symbols to itself. */
  void *h = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
  if (h == nullptr) {
    if (error != nullptr) {
      *error = dlerror();
    }
    return nullptr;
  }
  auto *m = new mexhost_Module();
  m->handle = h;
  m->mexFunction = reinterpret_cast<void (*)(int, mxArray **, int, const mxArray **)>(
      dlsym(h, "mexFunction"));
  if (m->mexFunction == nullptr) {
    if (error != nullptr) {
      *error = "no mexFunction";
    }
    dlclose(h);
    delete m;
    return nullptr;
  }
  return m;
}

void mexhost_unload(mexhost_Module *m)
{
  if (m == nullptr) {
    return;
  }
  // The function's code lives in the module, so it has to run before dlclose. gCurrent is cleared
  // before the record is deleted.
  if (m->atExit != nullptr) {
    gCurrent = m;
    m->atExit();
    gCurrent = nullptr;
  }
  dlclose(m->handle);
  delete m;
}

mexhost_Result mexhost_call(mexhost_Module *m, int nlhs, const std::vector<const mxArray *> &inputs)
{
  mexhost_Result r;
  std::set<mxArray *> arrays;
  std::set<void *> blocks;
  gCallArrays = &arrays;
  gCallBlocks = &blocks;
  gCurrent = m;
  // There is a slot for output 1 even when nlhs is 0, since a module may set it regardless, as
  // orbitdrift_api does.
  int slots = nlhs > 1 ? nlhs : 1;
  std::vector<mxArray *> plhs(static_cast<size_t>(slots), nullptr);
  try {
    m->mexFunction(nlhs, plhs.data(), static_cast<int>(inputs.size()),
                   const_cast<const mxArray **>(inputs.data()));
  } catch (const HostError &e) {
    r.ok = false;
    r.id = e.id;
    r.message = e.message;
  }
  // The lists are detached before the sweeps below. mxDestroyArray would otherwise erase from the
  // very set the loop is walking.
  gCurrent = nullptr;
  gCallArrays = nullptr;
  gCallBlocks = nullptr;
  // Returned arrays and their elements pass to the caller. After an error this is skipped, so
  // outputs the module had already created are released with the rest.
  if (r.ok) {
    for (mxArray *a : plhs) {
      if (a != nullptr) {
        arrays.erase(a);
        for (mxArray *e : a->elements) {
          arrays.erase(e);
        }
      }
    }
    r.outputs = plhs;
  }
  for (mxArray *a : arrays) {
    // An array on the list may already be gone, destroyed along with a parent earlier in this
    // loop.
    if (gLive.count(a) != 0) {
      mxDestroyArray(a);
    }
  }
  for (void *b : blocks) {
    free(b);
  }
  return r;
}

// Sets up no release lists and no current module: arrays and blocks that fn creates stay until
// released explicitly, and mexAtExit has no effect.
mexhost_Result mexhost_direct(const std::function<void()> &fn)
{
  mexhost_Result r;
  try {
    fn();
  } catch (const HostError &e) {
    r.ok = false;
    r.id = e.id;
    r.message = e.message;
  }
  return r;
}

std::string mexhost_printed() { return gPrinted; }
void mexhost_clearPrinted() { gPrinted.clear(); }
void mexhost_setBreak(bool on) { __atomic_store_n(&mexhost_break_flag, on ? 1 : 0, __ATOMIC_SEQ_CST); }

// Negative values count as 0 and turn the failure off.
void mexhost_failAllocation(long n) { __atomic_store_n(&gAllocationCountdown, n > 0 ? n : 0, __ATOMIC_SEQ_CST); }
long mexhost_allocationCountdown() { return __atomic_load_n(&gAllocationCountdown, __ATOMIC_SEQ_CST); }

bool mexhost_breakPending() { return __atomic_load_n(&mexhost_break_flag, __ATOMIC_SEQ_CST) != 0; }

mxArray *mexhost_scalar(double v) { return mxCreateDoubleScalar(v); }

mxArray *mexhost_matrix(mwSize rows, mwSize cols, const double *columnMajor)
{
  mxArray *a = makeArray(mxDOUBLE_CLASS, {rows, cols}, false);
  if (columnMajor != nullptr && rows * cols > 0) {
    memcpy(a->data, columnMajor, sizeof(double) * static_cast<size_t>(rows * cols));
  }
  return a;
}

mxArray *mexhost_complexScalar(double re, double im)
{
  mxArray *a = makeArray(mxDOUBLE_CLASS, {1, 1}, true);
  *static_cast<double *>(a->data) = re;
  *static_cast<double *>(a->imag) = im;
  return a;
}

mxArray *mexhost_sparse(mwSize rows, mwSize cols)
{
  mxArray *a = makeArray(mxDOUBLE_CLASS, {rows, cols}, false);
  // The dimensions stay, so the element count can be positive while data is null; readers have to
  // test data itself.
  free(a->data);
  a->data = nullptr; /* no dense block behind a sparse array */
  a->sparse = true;
  return a;
}

mxArray *mexhost_typed(mxClassID cls, mwSize rows, mwSize cols) { return makeArray(cls, {rows, cols}, false); }
mxArray *mexhost_char(const char *text) { return mxCreateString(text); }

mxArray *mexhost_cell(mwSize rows, mwSize cols)
{
  mxArray *a = makeArray(mxCELL_CLASS, {rows, cols}, false);
  a->elements.assign(numel(a), nullptr);
  return a;
}

// Empty for null, for other classes and for a sparse array, which has no block. Of a complex array
// it gives the real parts.
std::vector<double> mexhost_values(const mxArray *a)
{
  std::vector<double> v;
  if (a != nullptr && a->cls == mxDOUBLE_CLASS && a->data != nullptr) {
    const double *p = static_cast<const double *>(a->data);
    v.assign(p, p + numel(a));
  }
  return v;
}

std::string mexhost_text(const mxArray *a)
{
  if (a == nullptr || a->cls != mxCHAR_CLASS || a->data == nullptr) {
    return std::string();
  }
  return std::string(static_cast<const char *>(a->data), numel(a));
}

// Nested arrays count too: a 1 x 1 struct holding two scalars adds 3.
long mexhost_liveArrays() { return static_cast<long>(gLive.size()); }
